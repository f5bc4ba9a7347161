// The views a user is likely to open next on a session's page, warmed in the shared cache under
// the keys that the page's reads ask for. When to warm them is the page's choice.
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import { sessionsApi } from './sessionsApi';
import type { ChannelSeries, TrackPath } from './sessionTypes';
import { sessionKeys } from './queryKeys';

export const PREFETCH_CHANNELS = [
  'speed',
  'lateral_g',
  'longitudinal_g',
  'combined_g',
  'throttle_pct',
  'brake_pressure',
  'gear',
  'rpm',
  'yaw_rate',
  'heading',
] as const;

export const PREFETCH_STALE_MS = 300_000;

export interface BenchmarkRef {
  session_id: string;
  lap_number: number;
}

export interface PrefetchInputs {
  sessionId: string;
  bestLap: number;
  channels: string[];
  sectorNames: string[];
  benchmark: BenchmarkRef | null;
  dataVersion: number;
}

export interface PrefetchEntry {
  queryKey: readonly unknown[];
  queryFn: () => Promise<unknown>;
}

export function labelBenchmarkPaths(paths: TrackPath[]): TrackPath[] {
  return paths.map((path) => ({ ...path, label: `Benchmark Lap ${path.lap_number}` }));
}

export function benchmarkTrackPath(
  benchmark: BenchmarkRef,
  sector: string | undefined,
  subSector: string | undefined,
): Promise<TrackPath[]> {
  return sessionsApi
    .getReferenceTrackPath(benchmark.session_id, benchmark.lap_number, sector, subSector)
    .then(labelBenchmarkPaths);
}

/** The prefetches in the order they start. */
export function prefetchPlan(inputs: PrefetchInputs): PrefetchEntry[] {
  const { sessionId: id, bestLap: lap, sectorNames, benchmark, dataVersion: v } = inputs;
  const held = PREFETCH_CHANNELS.filter((c) => inputs.channels.includes(c));
  const channel = (channels: string[], l: number | undefined, sector?: string): PrefetchEntry => ({
    queryKey: sessionKeys.channelData(id, channels, l, sector, undefined, v),
    queryFn: (): Promise<ChannelSeries[]> =>
      sessionsApi.getChannelData(id, channels, l, sector, undefined),
  });
  const path = (l: number | undefined): PrefetchEntry => ({
    queryKey: sessionKeys.trackPath(id, l, undefined, undefined, v),
    queryFn: () => sessionsApi.getTrackPath(id, l, undefined, undefined),
  });
  const plan: PrefetchEntry[] = held.map((c) => channel([c], lap));
  plan.push(path(lap), path(undefined));
  const hasSpeed = inputs.channels.includes('speed');
  if (hasSpeed) plan.push(channel(['speed'], undefined));
  if (benchmark) {
    for (const c of held.slice(0, 3))
      plan.push({
        queryKey: sessionKeys.benchmarkChannelData(
          benchmark.session_id,
          benchmark.lap_number,
          [c],
          undefined,
          undefined,
          v,
        ),
        queryFn: () =>
          sessionsApi.getReferenceChannelData(
            benchmark.session_id,
            [c],
            benchmark.lap_number,
            undefined,
            undefined,
          ),
      });
    plan.push({
      queryKey: sessionKeys.trackPathRef(
        benchmark.session_id,
        benchmark.lap_number,
        undefined,
        undefined,
        v,
      ),
      queryFn: () => benchmarkTrackPath(benchmark, undefined, undefined),
    });
  }
  if (hasSpeed) for (const sector of sectorNames) plan.push(channel(['speed'], lap, sector));
  return plan;
}

export function runPrefetch(client: QueryClient, plan: PrefetchEntry[]): void {
  for (const entry of plan)
    // A failed prefetch stays silent; the page's own query fetches again.
    void client.prefetchQuery({ ...entry, staleTime: PREFETCH_STALE_MS });
}

/** Starts the prefetches for the inputs given, in the plan's order. */
export function usePrefetchSessionViews() {
  const client = useQueryClient();
  return useCallback(
    (inputs: PrefetchInputs) => runPrefetch(client, prefetchPlan(inputs)),
    [client],
  );
}
