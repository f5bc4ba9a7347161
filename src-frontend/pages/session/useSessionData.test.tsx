// @vitest-environment jsdom
// The hook over a stand-in for the remote service's replies (each sessionsApi request answers
// canned data), in fake time so that the debounce and the idle fallback are seen to the millisecond.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiError } from '../../client/apiClient';
import { sessionsApi } from '../../api/sessionsApi';
import type { LapRecord, TelemetrySession } from '../../api/sessionTypes';
import { IDLE_FALLBACK_MS } from './idleCallback';
import { sessionKeys } from '../../api/queryKeys';
import { DEBOUNCE_MS, useSessionData, type SessionDataInputs } from './useSessionData';

const SESSION = {
  id: 's1',
  name: 'Morning',
  channels: ['rpm', 'speed', 'throttle_pct', 'lateral_g', 'brake_pressure'],
  vbo_file_name: 'a.vbo',
} as TelemetrySession;
const LAPS: LapRecord[] = [
  { lap_number: 1, lap_time: 100_000, is_best: false, sector_names: ['S1', 'S2'] },
  { lap_number: 2, lap_time: 90_000, is_best: false },
];

function fakeReplies() {
  return {
    get: vi.spyOn(sessionsApi, 'get').mockImplementation(async (id) => ({ ...SESSION, id })),
    getLapTiming: vi.spyOn(sessionsApi, 'getLapTiming').mockResolvedValue(LAPS),
    getSectorHierarchy: vi.spyOn(sessionsApi, 'getSectorHierarchy').mockResolvedValue({}),
    getTimingAviTimes: vi
      .spyOn(sessionsApi, 'getTimingAviTimes')
      .mockResolvedValue({ lapStart: {}, sectorStart: {}, subSectorStart: {} }),
    listSessionAnalyses: vi.spyOn(sessionsApi, 'listSessionAnalyses').mockResolvedValue([]),
    getChannelData: vi
      .spyOn(sessionsApi, 'getChannelData')
      .mockImplementation(async (_id, channels) =>
        channels.map((channel) => ({ channel, unit: '', data: [] })),
      ),
    getReferenceChannelData: vi.spyOn(sessionsApi, 'getReferenceChannelData').mockResolvedValue([]),
    getTrackPath: vi.spyOn(sessionsApi, 'getTrackPath').mockResolvedValue([]),
    getReferenceTrackPath: vi
      .spyOn(sessionsApi, 'getReferenceTrackPath')
      .mockResolvedValue([{ lap_number: 4, points: [] }]),
    getMetrics: vi.spyOn(sessionsApi, 'getMetrics').mockResolvedValue({ metrics: [] }),
  };
}

const BASE: SessionDataInputs = {
  sessionId: 's1',
  activeTab: 'laps',
  selectedChannels: [],
  selectedLap: undefined,
  selectedSector: undefined,
  selectedSubSector: undefined,
  benchmarkLap: null,
  dataVersion: 0,
};

function setup(initial: Partial<SessionDataInputs> = {}) {
  const client = new QueryClient({
    defaultOptions: { queries: { staleTime: 300_000, retry: false } },
  });
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  const view = renderHook((inputs: SessionDataInputs) => useSessionData(inputs), {
    wrapper,
    initialProps: { ...BASE, ...initial },
  });
  return { client, ...view };
}

const settle = () => act(() => vi.advanceTimersByTimeAsync(0));
const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

let api: ReturnType<typeof fakeReplies>;
beforeEach(() => {
  vi.useFakeTimers();
  api = fakeReplies();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('useSessionData', () => {
  it('derives the valid laps and sector names once loaded', async () => {
    const { result } = setup();
    expect(result.current.sessionLoading).toBe(true);
    await settle();
    expect(result.current.session?.name).toBe('Morning');
    expect(result.current.validLaps.map((l) => [l.lap_number, l.is_best])).toEqual([
      [1, false],
      [2, true],
    ]);
    expect(result.current.sectorNames).toEqual(['S1', 'S2']);
  });

  it.each([
    [apiError('nope', 403), 'Access denied. You do not have permission to view this session.'],
    [apiError('Session not found', 404), 'Session not found'],
    [new Error(''), 'Failed to load session'],
  ])('reports a failed session as text (%o)', async (error, text) => {
    api.get.mockRejectedValue(error);
    const { result } = setup();
    await settle();
    expect(result.current.sessionError).toBe(text);
  });

  // A session without channels has nothing to prefetch, so only the page's own queries run.
  const withoutPrefetch = () => api.get.mockResolvedValue({ ...SESSION, channels: [] });

  it('starts one chart request for a lap picked and changed within the debounce', async () => {
    withoutPrefetch();
    const { rerender } = setup({ activeTab: 'charts', selectedChannels: ['speed'] });
    await settle();
    api.getChannelData.mockClear();
    rerender({ ...BASE, activeTab: 'charts', selectedChannels: ['speed'], selectedLap: 1 });
    await wait(DEBOUNCE_MS - 1);
    rerender({ ...BASE, activeTab: 'charts', selectedChannels: ['speed'], selectedLap: 2 });
    await wait(DEBOUNCE_MS - 1);
    expect(api.getChannelData).not.toHaveBeenCalled();
    await wait(1);
    expect(api.getChannelData.mock.calls).toEqual([['s1', ['speed'], 2, undefined, undefined]]);
  });

  it('starts no request for a lap picked and left again within the debounce', async () => {
    withoutPrefetch();
    const { rerender } = setup({ activeTab: 'map' });
    await settle();
    api.getTrackPath.mockClear();
    api.getMetrics.mockClear();
    rerender({ ...BASE, activeTab: 'map', selectedLap: 3 });
    await wait(DEBOUNCE_MS / 2);
    rerender({ ...BASE, activeTab: 'map' });
    await wait(DEBOUNCE_MS * 2);
    expect(api.getTrackPath).not.toHaveBeenCalled();
    expect(api.getMetrics).not.toHaveBeenCalled();
  });

  it('runs the transition queries only on the map tab with a lap selected', async () => {
    const { rerender } = setup({ activeTab: 'map' });
    await settle();
    expect(api.getMetrics.mock.calls).toEqual([['s1', 'timing']]);
    rerender({ ...BASE, activeTab: 'map', selectedLap: 2 });
    await wait(DEBOUNCE_MS);
    expect(api.getMetrics.mock.calls).toContainEqual(['s1', 'transitions']);
  });

  it('keeps the chart series while the next selection loads', async () => {
    const { result, rerender } = setup({ activeTab: 'charts', selectedChannels: ['speed'] });
    await settle();
    expect(result.current.channelData.map((s) => s.channel)).toEqual(['speed']);
    let answer: (value: []) => void = () => {};
    api.getChannelData.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    rerender({ ...BASE, activeTab: 'charts', selectedChannels: ['speed'], selectedLap: 1 });
    await wait(DEBOUNCE_MS);
    expect(result.current.channelData.map((s) => s.channel)).toEqual(['speed']);
    await act(async () => answer([]));
    await settle();
    expect(result.current.channelData).toEqual([]);
  });

  it('prefetches on the 200 ms fallback where the browser has no idle callback', async () => {
    expect('requestIdleCallback' in globalThis).toBe(false);
    setup();
    await settle();
    expect(api.getChannelData).not.toHaveBeenCalled();
    await wait(IDLE_FALLBACK_MS - 1);
    expect(api.getChannelData).not.toHaveBeenCalled();
    await wait(1);
    // best lap 2; the session's channels in prefetch order, then speed over all laps, then
    // speed per sector
    expect(api.getChannelData.mock.calls).toEqual([
      ['s1', ['speed'], 2, undefined, undefined],
      ['s1', ['lateral_g'], 2, undefined, undefined],
      ['s1', ['throttle_pct'], 2, undefined, undefined],
      ['s1', ['brake_pressure'], 2, undefined, undefined],
      ['s1', ['rpm'], 2, undefined, undefined],
      ['s1', ['speed'], undefined, undefined, undefined],
      ['s1', ['speed'], 2, 'S1', undefined],
      ['s1', ['speed'], 2, 'S2', undefined],
    ]);
    expect(api.getTrackPath.mock.calls).toEqual([
      ['s1', 2, undefined, undefined],
      ['s1', undefined, undefined, undefined],
    ]);
  });

  it('serves the page’s later queries from the prefetched entries', async () => {
    const benchmarkLap = { session_id: 'b1', lap_number: 4 };
    const { rerender, result } = setup({ benchmarkLap });
    await wait(IDLE_FALLBACK_MS);
    expect(api.getReferenceChannelData.mock.calls).toEqual([
      ['b1', ['speed'], 4, undefined, undefined],
      ['b1', ['lateral_g'], 4, undefined, undefined],
      ['b1', ['throttle_pct'], 4, undefined, undefined],
    ]);
    const counts = () => [
      api.getChannelData.mock.calls.length,
      api.getReferenceChannelData.mock.calls.length,
      api.getTrackPath.mock.calls.length,
      api.getReferenceTrackPath.mock.calls.length,
    ];
    const before = counts();
    rerender({
      ...BASE,
      benchmarkLap,
      activeTab: 'charts',
      selectedChannels: ['speed'],
      selectedLap: 2,
    });
    await wait(DEBOUNCE_MS);
    rerender({ ...BASE, benchmarkLap, activeTab: 'map', selectedLap: 2 });
    await wait(DEBOUNCE_MS);
    rerender({ ...BASE, benchmarkLap, activeTab: 'charts', selectedChannels: ['speed'] });
    await wait(DEBOUNCE_MS);
    expect(counts()).toEqual(before);
    expect(result.current.channelData.map((s) => s.channel)).toEqual(['speed']);
  });

  it('patches the session, replaces the analyses and invalidates the session’s data', async () => {
    const benchmarkLap = { session_id: 'b1', lap_number: 4 };
    const { result, client } = setup({ benchmarkLap, activeTab: 'map' });
    await wait(IDLE_FALLBACK_MS);
    act(() => result.current.patchSession({ name: 'Renamed' }));
    await settle();
    expect(result.current.session).toMatchObject({ name: 'Renamed', id: 's1' });
    const analysis = { id: 'a1' } as never;
    act(() => result.current.setAnalyses([analysis]));
    await settle();
    expect(result.current.allAnalyses).toEqual([analysis]);
    client.setQueryData(['analyses', 'other'], []);
    client.setQueryData(['session', 'other'], {});
    act(() => result.current.invalidateAll());
    const stale = client
      .getQueryCache()
      .getAll()
      .filter((q) => q.isStale())
      .map((q) => q.queryKey[0] + ':' + String(q.queryKey[1]));
    expect(new Set(stale)).toEqual(
      new Set([
        'session:s1',
        'lapTiming:s1',
        'sectorHierarchy:s1',
        'aviTimes:s1',
        'trackPath:s1',
        'timingMetrics:s1',
        'channelData:s1',
        'benchmarkChannelData:b1',
        'trackPathRef:b1',
      ]),
    );
  });

  it('labels the benchmark paths and reads the stored folder of its session', async () => {
    localStorage.setItem('vboDir:b1', '/data/laps');
    const { result } = setup({
      benchmarkLap: { session_id: 'b1', lap_number: 4 },
      activeTab: 'map',
    });
    await settle();
    expect(result.current.trackPaths).toEqual([
      { lap_number: 4, label: 'Benchmark Lap 4', points: [] },
    ]);
    expect(result.current.benchmarkVboDir).toBe('/data/laps');
    expect(result.current.benchmarkVboFileName).toBe('a.vbo');
  });

  it('has no stored folder without a local-storage value', async () => {
    const { result } = setup({ benchmarkLap: { session_id: 'b1', lap_number: 4 } });
    await settle();
    expect(result.current.benchmarkVboDir).toBeUndefined();
  });

  it('builds keys that treat an empty slot like null', () => {
    expect(JSON.stringify(sessionKeys.trackPath('s', undefined, null, undefined, 0))).toBe(
      JSON.stringify(['trackPath', 's', null, null, null, 0]),
    );
  });
});
