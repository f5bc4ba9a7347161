// The session page's one data source: the reads its tabs need, composed from the session's query
// hooks, with the selections debounced and the views likely next warmed when the browser is idle.
import { useEffect, useMemo } from 'react';
import { failureText } from '../../client/failureText';
import type { AnalysisResult } from '../../api/analysisTypes';
import { usePrefetchSessionViews, type BenchmarkRef } from '../../api/sessionPrefetch';
import type {
  AviTimes,
  ChannelSeries,
  LapRecord,
  SectorHierarchy,
  TelemetrySession,
  TrackPath,
} from '../../api/sessionTypes';
import {
  useAviTimes,
  useBenchmarkChannelData,
  useBenchmarkTrackPath,
  useChannelData,
  useLapTiming,
  useSectorHierarchy,
  useSession,
  useSessionAnalyses,
  useSessionCacheWrites,
  useSessionMetrics,
  useTrackPath,
} from '../../api/sessionViewQueries';
import { scheduleIdle } from './idleCallback';
import {
  buildTimingByScope,
  buildTransitionMarkers,
  deriveSectorNames,
  filterValidLaps,
  metricsOf,
  type TimingByScope,
  type TransitionMarker,
} from './sessionDerivations';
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
  const prefetch = usePrefetchSessionViews();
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

  const scope = { lap, sector, subSector, dataVersion: v };
  const sessionQuery = useSession(id);
  const lapTiming = useLapTiming(id, v);
  const hierarchy = useSectorHierarchy(id, v);
  const aviTimes = useAviTimes(id, v);
  const benchAviTimes = useAviTimes(benchId, undefined, !!benchmark);
  const analyses = useSessionAnalyses(id);
  const channelData = useChannelData(id, channels, scope, hasId && channels.length > 0 && charts);
  const benchChannelData = useBenchmarkChannelData(
    benchmark,
    channels,
    scope,
    !!benchmark && channels.length > 0 && charts,
  );
  const trackPath = useTrackPath(id, scope, hasId && map);
  const trackPathRef = useBenchmarkTrackPath(benchmark, scope, !!benchmark && map);
  const transitions = useSessionMetrics('transitions', id, v, hasId && map && lapSelected);
  const benchTransitions = useSessionMetrics(
    'transitions',
    benchId,
    v,
    !!benchmark && map && lapSelected,
  );
  const timingMetrics = useSessionMetrics('timing', id, v, hasId && map);
  const benchSession = useSession(benchId, !!benchmark);
  const benchLapTiming = useLapTiming(benchId, undefined, !!benchmark);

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
      prefetch({
        sessionId: id,
        bestLap,
        channels: sessionChannels,
        sectorNames,
        benchmark: benchId === undefined ? null : { session_id: benchId, lap_number: benchLap! },
        dataVersion: v,
      }),
    );
  }, [prefetch, id, bestLap, sessionChannels, sectorNames, benchId, benchLap, v]);

  const { patchSession, setAnalyses, invalidateAll } = useSessionCacheWrites(id);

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
