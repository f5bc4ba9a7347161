// @vitest-environment jsdom
// Mutations against FakeTelemetryService: what a change alters is asked for again while shown.
import { QueryClient, QueryClientProvider, useQuery } from '@tanstack/react-query';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { sessionKeys } from './queryKeys';
import { useReprocess } from './reprocessing';
import { useSessionList } from './sessionListQueries';
import { sessionsApi } from './sessionsApi';
import { startServiceWorld, type ServiceWorld } from './testing/serviceWorld';

let world: ServiceWorld;
beforeAll(async () => {
  world = await startServiceWorld();
});
afterAll(() => world.close());
beforeEach(() => {
  world.service.sessions.clear();
  world.service.sessions.addSession({ id: 'S' });
  world.clearLog();
});
afterEach(cleanup);

function shownSession() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return renderHook(
    () => ({
      list: useSessionList({ page: 1, limit: 20 }),
      session: useQuery({
        queryKey: sessionKeys.session('S'),
        queryFn: () => sessionsApi.get('S'),
      }),
      reprocess: useReprocess(),
    }),
    { wrapper },
  );
}

describe('a re-processing', () => {
  it('asks again for the shown session and list, without a reload', async () => {
    const { result } = shownSession();
    await waitFor(() => expect(result.current.session.isSuccess).toBe(true));
    await waitFor(() => expect(result.current.list.isSuccess).toBe(true));
    world.clearLog();

    await act(() =>
      result.current.reprocess.mutateAsync({
        sessionId: 'S',
        options: { smoothing_context: 'lap_comparison' },
      }),
    );
    await waitFor(() => expect(world.lines()).toHaveLength(6));
    expect(world.lines()).toEqual([
      'POST /telemetry/sessions/S/process/gg-smoothing?context=lap_comparison',
      'POST /telemetry/sessions/S/process/position-interpolation?context=lap_comparison',
      'POST /telemetry/sessions/S/calculate?smoothing_context=lap_comparison',
      'POST /telemetry/sessions/S/calculate/driver-skill?smoothing_context=lap_comparison',
      'GET /telemetry/sessions/S',
      'GET /telemetry/sessions?page=1&limit=20',
    ]);
  });
});
