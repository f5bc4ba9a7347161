// The session page's one data source: every query its tabs need, through the shared cache.
import { keepPreviousData, useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo } from 'react';
import { failureText } from '../../client/failureText';
import { sessionsApi } from '../../api/sessionsApi';
import type { AnalysisResult } from '../../api/analysisTypes';
import type {
  AviTimes,
  ChannelSeries,
  LapRecord,
  MetricsReply,
  SectorHierarchy,
  TelemetrySession,
  TrackPath,
} from '../../api/sessionTypes';
import { scheduleIdle } from './idleCallback';
import { invalidatedBy } from '../../api/invalidation';
import { sessionKeys } from '../../api/queryKeys';
import {
  buildTimingByScope,
  buildTransitionMarkers,
  deriveSectorNames,
  filterValidLaps,
  metricsOf,
  type TimingByScope,
  type TransitionMarker,
} from './sessionDerivations';
import {
  benchmarkTrackPath,
  PREFETCH_STALE_MS,
  prefetchPlan,
  runPrefetch,
  type BenchmarkRef,
} from './sessionPrefetch';
import { useDebouncedValue } from './useDebouncedValue';
import { readVboDir } from './vboFolders';

export const DEBOUNCE_MS = 400;

export interface SessionDataInputs {
  sessionId: string | undefined;
  activeTab: string;
  selectedChannels: string[];
  selectedLap: number | undefined;
  selectedSector: string | undefined;
  selectedSubSector: string | undefined;
  benchmarkLap: BenchmarkRef | null;
  dataVersion: number;
}

export interface SessionData {
  session: TelemetrySession | undefined;
  sessionLoading: boolean;
  sessionError: string;
  validLaps: LapRecord[];
  sectorNames: string[];
  sectorHierarchy: SectorHierarchy;
  channelData: ChannelSeries[];
  benchmarkChannelData: ChannelSeries[];
  trackPaths: TrackPath[];
  transitionMarkers: TransitionMarker[];
  timingByScope: TimingByScope;
  allAnalyses: AnalysisResult[];
  analysesLoading: boolean;
  sessionAviTimes: AviTimes | undefined;
  benchmarkAviTimes: AviTimes | undefined;
  benchmarkVboFileName: string | undefined;
  benchmarkVboDir: string | undefined;
  benchmarkLaps: LapRecord[];
  patchSession: (fields: Partial<TelemetrySession>) => void;
  setAnalyses: (list: AnalysisResult[]) => void;
  invalidateAll: () => void;
}

const EMPTY: never[] = [];
const NO_HIERARCHY: SectorHierarchy = {};

export function useSessionData(inputs: SessionDataInputs): SessionData {
  const { sessionId: id, activeTab, benchmarkLap: benchmark, dataVersion: v } = inputs;
  const client = useQueryClient();
  const lap = useDebouncedValue(inputs.selectedLap, DEBOUNCE_MS);
  const channels = useDebouncedValue(inputs.selectedChannels, DEBOUNCE_MS);
  const sector = useDebouncedValue(inputs.selectedSector, DEBOUNCE_MS);
  const subSector = useDebouncedValue(inputs.selectedSubSector, DEBOUNCE_MS);
  const hasId = !!id;
  const benchId = benchmark?.session_id;
  const benchLap = benchmark?.lap_number;
  const charts = activeTab === 'charts';
  const map = activeTab === 'map';
  const lapSelected = lap !== undefined && lap !== null;

  const sessionQuery = useQuery({
    queryKey: sessionKeys.session(id),
    queryFn: () => sessionsApi.get(id!),
    enabled: hasId,
  });
  const lapTiming = useQuery({
    queryKey: sessionKeys.lapTiming(id, v),
    queryFn: () => sessionsApi.getLapTiming(id!),
    enabled: hasId,
  });
  const hierarchy = useQuery({
    queryKey: sessionKeys.sectorHierarchy(id, v),
    queryFn: () => sessionsApi.getSectorHierarchy(id!),
    enabled: hasId,
  });
  const aviTimes = useQuery({
    queryKey: sessionKeys.aviTimes(id, v),
    queryFn: () => sessionsApi.getTimingAviTimes(id!),
    enabled: hasId,
  });
  const benchAviTimes = useQuery({
    queryKey: sessionKeys.aviTimes(benchId),
    queryFn: () => sessionsApi.getTimingAviTimes(benchId!),
    enabled: !!benchmark,
  });
  const analyses = useQuery({
    queryKey: sessionKeys.analyses(id),
    queryFn: () => sessionsApi.listSessionAnalyses(id!),
    enabled: hasId,
  });
  const channelData = useQuery({
    queryKey: sessionKeys.channelData(id, channels, lap, sector, subSector, v),
    queryFn: () => sessionsApi.getChannelData(id!, channels, lap, sector, subSector),
    enabled: hasId && channels.length > 0 && charts,
    placeholderData: keepPreviousData,
  });
  const benchChannelData = useQuery({
    queryKey: sessionKeys.benchmarkChannelData(benchId, benchLap, channels, sector, subSector, v),
    queryFn: () =>
      sessionsApi.getReferenceChannelData(benchId!, channels, benchLap, sector, subSector),
    enabled: !!benchmark && channels.length > 0 && charts,
    placeholderData: keepPreviousData,
  });
  const trackPath = useQuery({
    queryKey: sessionKeys.trackPath(id, lap, sector, subSector, v),
    queryFn: () => sessionsApi.getTrackPath(id!, lap, sector, subSector),
    enabled: hasId && map,
    placeholderData: keepPreviousData,
  });
  const trackPathRef = useQuery({
    queryKey: sessionKeys.trackPathRef(benchId, benchLap, sector, subSector, v),
    queryFn: () => benchmarkTrackPath(benchmark!, sector, subSector),
    enabled: !!benchmark && map,
    placeholderData: keepPreviousData,
  });
  const transitions = useQuery({
    queryKey: sessionKeys.transitions(id, v),
    queryFn: (): Promise<MetricsReply> => sessionsApi.getMetrics(id!, 'transitions'),
    enabled: hasId && map && lapSelected,
    staleTime: PREFETCH_STALE_MS,
  });
  const benchTransitions = useQuery({
    queryKey: sessionKeys.transitions(benchId, v),
    queryFn: (): Promise<MetricsReply> => sessionsApi.getMetrics(benchId!, 'transitions'),
    enabled: !!benchmark && map && lapSelected,
    staleTime: PREFETCH_STALE_MS,
  });
  const timingMetrics = useQuery({
    queryKey: sessionKeys.timingMetrics(id, v),
    queryFn: (): Promise<MetricsReply> => sessionsApi.getMetrics(id!, 'timing'),
    enabled: hasId && map,
    staleTime: PREFETCH_STALE_MS,
  });
  const benchSession = useQuery({
    queryKey: sessionKeys.session(benchId),
    queryFn: () => sessionsApi.get(benchId!),
    enabled: !!benchmark,
  });
  const benchLapTiming = useQuery({
    queryKey: sessionKeys.lapTiming(benchId),
    queryFn: () => sessionsApi.getLapTiming(benchId!),
    enabled: !!benchmark,
  });

  const laps = lapTiming.data ?? EMPTY;
  const validLaps = useMemo(() => filterValidLaps(laps), [laps]);
  const sectorHierarchy = hierarchy.data ?? NO_HIERARCHY;
  const sectorNames = useMemo(
    () => deriveSectorNames(laps, sectorHierarchy),
    [laps, sectorHierarchy],
  );
  const sessionPaths = trackPath.data ?? EMPTY;
  const benchmarkPaths = trackPathRef.data ?? EMPTY;
  const trackPaths = useMemo(
    () => [...sessionPaths, ...benchmarkPaths],
    [sessionPaths, benchmarkPaths],
  );
  const transitionMarkers = useMemo(
    () =>
      buildTransitionMarkers({
        selectedLap: lap,
        paths: sessionPaths,
        benchmarkPaths,
        transitions: metricsOf(transitions.data),
        benchmarkTransitions: metricsOf(benchTransitions.data),
        benchmarkLapNumber: benchLap,
      }),
    [lap, sessionPaths, benchmarkPaths, transitions.data, benchTransitions.data, benchLap],
  );
  const timingByScope = useMemo(
    () => buildTimingByScope(metricsOf(timingMetrics.data)),
    [timingMetrics.data],
  );

  const session = sessionQuery.data;
  const bestLap = validLaps.find((l) => l.is_best)?.lap_number;
  const sessionChannels = session?.channels;
  useEffect(() => {
    if (!id || bestLap === undefined || !sessionChannels || sessionChannels.length === 0) return;
    return scheduleIdle(() =>
      runPrefetch(
        client,
        prefetchPlan({
          sessionId: id,
          bestLap,
          channels: sessionChannels,
          sectorNames,
          benchmark: benchId === undefined ? null : { session_id: benchId, lap_number: benchLap! },
          dataVersion: v,
        }),
      ),
    );
  }, [client, id, bestLap, sessionChannels, sectorNames, benchId, benchLap, v]);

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
  const invalidateAll = useCallback(() => {
    for (const queryKey of invalidatedBy.reprocess(id)) void client.invalidateQueries({ queryKey });
  }, [client, id]);

  return {
    session,
    sessionLoading: sessionQuery.isLoading,
    sessionError: sessionQuery.error
      ? failureText(sessionQuery.error, {
          fallback: 'Failed to load session',
          denied: 'view this session',
          from: 'any',
        })
      : '',
    validLaps,
    sectorNames,
    sectorHierarchy,
    channelData: channelData.data ?? EMPTY,
    benchmarkChannelData: benchChannelData.data ?? EMPTY,
    trackPaths,
    transitionMarkers,
    timingByScope,
    allAnalyses: analyses.data ?? EMPTY,
    analysesLoading: analyses.isLoading,
    sessionAviTimes: aviTimes.data,
    benchmarkAviTimes: benchmark ? benchAviTimes.data : undefined,
    benchmarkVboFileName: benchmark ? benchSession.data?.vbo_file_name : undefined,
    benchmarkVboDir: benchmark ? readVboDir(benchId) : undefined,
    benchmarkLaps: benchLapTiming.data ?? EMPTY,
    patchSession,
    setAnalyses,
    invalidateAll,
  };
}
