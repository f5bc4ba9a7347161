// One session's reads for the tabs of its page, under the one key scheme, and the cache writes
// that the page makes to them. A read whose numbers a re-processing changes carries the data
// version in its key; the scoped views keep their last answer on screen while the next one loads.
import { keepPreviousData, useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import type { AnalysisResult } from './analysisTypes';
import { invalidatedBy, invalidateTogether } from './invalidation';
import { sessionKeys, type Lap } from './queryKeys';
import { benchmarkTrackPath, PREFETCH_STALE_MS, type BenchmarkRef } from './sessionPrefetch';
import { sessionsApi } from './sessionsApi';
import type { MetricsReply, TelemetrySession } from './sessionTypes';

/** The part of a session that a chart or map shows. */
export interface ViewScope {
  lap: Lap;
  sector: string | undefined;
  subSector: string | undefined;
  dataVersion: number;
}

export function useSession(id: string | undefined, enabled = !!id) {
  return useQuery({
    queryKey: sessionKeys.session(id),
    queryFn: () => sessionsApi.get(id!),
    enabled,
  });
}

/** Without a data version the laps are kept under the session alone (a benchmark's laps). */
export function useLapTiming(id: string | undefined, dataVersion?: number, enabled = !!id) {
  return useQuery({
    queryKey: sessionKeys.lapTiming(id, dataVersion),
    queryFn: () => sessionsApi.getLapTiming(id!),
    enabled,
  });
}

export function useSectorHierarchy(id: string | undefined, dataVersion: number) {
  return useQuery({
    queryKey: sessionKeys.sectorHierarchy(id, dataVersion),
    queryFn: () => sessionsApi.getSectorHierarchy(id!),
    enabled: !!id,
  });
}

export function useAviTimes(id: string | undefined, dataVersion?: number, enabled = !!id) {
  return useQuery({
    queryKey: sessionKeys.aviTimes(id, dataVersion),
    queryFn: () => sessionsApi.getTimingAviTimes(id!),
    enabled,
  });
}

export function useSessionAnalyses(id: string | undefined) {
  return useQuery({
    queryKey: sessionKeys.analyses(id),
    queryFn: () => sessionsApi.listSessionAnalyses(id!),
    enabled: !!id,
  });
}

export function useChannelData(
  id: string | undefined,
  channels: string[],
  scope: ViewScope,
  enabled: boolean,
) {
  const { lap, sector, subSector, dataVersion } = scope;
  return useQuery({
    queryKey: sessionKeys.channelData(id, channels, lap, sector, subSector, dataVersion),
    queryFn: () => sessionsApi.getChannelData(id!, channels, lap, sector, subSector),
    enabled,
    placeholderData: keepPreviousData,
  });
}

/** The benchmark's series over its own lap, within the sector shown. */
export function useBenchmarkChannelData(
  benchmark: BenchmarkRef | null,
  channels: string[],
  scope: Omit<ViewScope, 'lap'>,
  enabled: boolean,
) {
  const { sector, subSector, dataVersion } = scope;
  const id = benchmark?.session_id;
  const lap = benchmark?.lap_number;
  return useQuery({
    queryKey: sessionKeys.benchmarkChannelData(id, lap, channels, sector, subSector, dataVersion),
    queryFn: () => sessionsApi.getReferenceChannelData(id!, channels, lap, sector, subSector),
    enabled,
    placeholderData: keepPreviousData,
  });
}

export function useTrackPath(id: string | undefined, scope: ViewScope, enabled: boolean) {
  const { lap, sector, subSector, dataVersion } = scope;
  return useQuery({
    queryKey: sessionKeys.trackPath(id, lap, sector, subSector, dataVersion),
    queryFn: () => sessionsApi.getTrackPath(id!, lap, sector, subSector),
    enabled,
    placeholderData: keepPreviousData,
  });
}

/** The benchmark lap's path, labelled as the benchmark's. */
export function useBenchmarkTrackPath(
  benchmark: BenchmarkRef | null,
  scope: Omit<ViewScope, 'lap'>,
  enabled: boolean,
) {
  const { sector, subSector, dataVersion } = scope;
  return useQuery({
    queryKey: sessionKeys.trackPathRef(
      benchmark?.session_id,
      benchmark?.lap_number,
      sector,
      subSector,
      dataVersion,
    ),
    queryFn: () => benchmarkTrackPath(benchmark!, sector, subSector),
    enabled,
    placeholderData: keepPreviousData,
  });
}

/** The transitions or the timing metrics; kept as long as the prefetched views. */
export function useSessionMetrics(
  metricType: 'transitions' | 'timing',
  id: string | undefined,
  dataVersion: number,
  enabled: boolean,
) {
  return useQuery({
    queryKey:
      metricType === 'transitions'
        ? sessionKeys.transitions(id, dataVersion)
        : sessionKeys.timingMetrics(id, dataVersion),
    queryFn: (): Promise<MetricsReply> => sessionsApi.getMetrics(id!, metricType),
    enabled,
    staleTime: PREFETCH_STALE_MS,
  });
}

/** What the page writes into the session's cached reads: its own edits and a re-processing. */
export function useSessionCacheWrites(id: string | undefined) {
  const client = useQueryClient();
  const patchSession = useCallback(
    (fields: Partial<TelemetrySession>) =>
      client.setQueryData<TelemetrySession>(sessionKeys.session(id), (old) =>
        old ? { ...old, ...fields } : old,
      ),
    [client, id],
  );
  const setAnalyses = useCallback(
    (list: AnalysisResult[]) => client.setQueryData(sessionKeys.analyses(id), list),
    [client, id],
  );
  const invalidateAll = useCallback(
    () => invalidateTogether(client, invalidatedBy.reprocess(id)),
    [client, id],
  );
  return { patchSession, setAnalyses, invalidateAll };
}
