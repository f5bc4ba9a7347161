// @vitest-environment jsdom
// Mutations against FakeTelemetryService: what a change alters is asked for again while shown.
import { QueryClient, QueryClientProvider, useQuery } from '@tanstack/react-query';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { wsClient } from '../client/wsClient';
import { useBenchmarkRefresh } from './benchmarkRefresh';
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
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function shownSession() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  const view = renderHook(
    () => ({
      list: useSessionList({ page: 1, limit: 20 }),
      session: useQuery({
        queryKey: sessionKeys.session('S'),
        queryFn: () => sessionsApi.get('S'),
      }),
      reprocess: useReprocess(),
      refresh: useBenchmarkRefresh('S'),
    }),
    { wrapper },
  );
  return { ...view, client };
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

const refresh = async (result: ReturnType<typeof shownSession>['result']) => {
  await waitFor(() => expect(result.current.session.isSuccess).toBe(true));
  await waitFor(() => expect(result.current.list.isSuccess).toBe(true));
  world.clearLog();
  // Progress messages are not what is watched here; the refresh goes on without them.
  vi.spyOn(wsClient, 'ensureConnected').mockRejectedValue(new Error('no socket'));
  return act(() =>
    result.current.refresh.mutateAsync({
      circuitId: undefined,
      benchmark: { session_id: 'S', lap_number: 2 },
    }),
  );
};

describe('a benchmark refresh', () => {
  it('against the session itself processes against a clone, then asks for the session again', async () => {
    const { result } = shownSession();
    const outcome = await refresh(result);
    expect(outcome.ran).toBe(true);
    // The shown reads are asked for again side by side, after the run's last step.
    const reads = () => world.lines().filter((line) => line.startsWith('GET '));
    await waitFor(() => expect(reads()).toHaveLength(2));
    expect(reads().sort()).toEqual([
      'GET /telemetry/sessions/S',
      'GET /telemetry/sessions?page=1&limit=20',
    ]);
    const lines = world.lines();
    expect(lines[0]).toBe('POST /telemetry/sessions/S/clone');
    const cloneId = [...world.service.sessions.records.keys()].find((id) => id !== 'S');
    const processing = lines.slice(0, -2);
    expect(processing.at(-2)).toBe(
      `POST /telemetry/sessions/S/calculate?reference_session_id=${cloneId}&reference_lap=2`,
    );
    expect(processing.every((line) => line.startsWith('POST '))).toBe(true);
  });

  it('that could not clone tells why and asks for nothing again', async () => {
    world.service.failNext('/telemetry/sessions/S/clone', 500, {
      body: { message: 'Clone store full' },
    });
    const { result, client } = shownSession();
    const outcome = await refresh(result);
    expect(outcome).toEqual({
      warnings: [
        'Clone failed: Clone store full. Cannot use same session as reference without cloning.',
      ],
      ran: false,
    });
    expect(client.getQueryState(sessionKeys.session('S'))?.isInvalidated).toBe(false);
    expect(world.lines()).toEqual(['POST /telemetry/sessions/S/clone']);
  });
});
