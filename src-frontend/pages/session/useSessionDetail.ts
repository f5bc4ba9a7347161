// The session page's state: the shared selections, the data they ask for, the video folders, the
// Analysis tab's state (kept here so that it outlives a tab switch), the benchmark's refresh and
// the session's deletion.
import { useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import type { AnalysisOptions } from '../../api/analysisTypes';
import { useBenchmarkRefresh } from '../../api/benchmarkRefresh';
import { failureText } from '../../client/failureText';
import { useAuthStore } from '../../client/authStore';
import { useDeleteSession } from '../../api/sessionMutations';
import type { TelemetrySession } from '../../api/sessionTypes';
import { filterCompleteLaps } from '../../components/benchmarkLaps';
import { buildFindingHighlights } from './findingHighlights';
import type { AnalysisTabProps, VideoFileMap, VideoTabProps } from './sessionTabProps';
import { useSessionData } from './useSessionData';
import { useSessionSelections } from './useSessionSelections';
import { useShownRunKept } from './useShownRunKept';
import { useTabFocus } from './useTabFocus';
import { useVideoFolders } from './useVideoFolders';

export function useSessionDetail(id: string) {
  const navigate = useNavigate();
  const deletion = useDeleteSession();
  const refreshing = useBenchmarkRefresh(id);
  const isAdmin = useAuthStore((s) => !!(s.user as { is_admin?: boolean } | null)?.is_admin);
  const [reprocessing, setReprocessing] = useState(false);
  const [warnings, setWarnings] = useState<string[]>([]);
  const [dataVersion, setDataVersion] = useState(0);
  const [sessionRecord, setSessionRecord] = useState<TelemetrySession | undefined>();
  const [bestLap, setBestLap] = useState<number | undefined>();
  const [selectedRunId, setSelectedRunId] = useState<string | null>(null);
  const [analysisOptions, setAnalysisOptions] = useState<AnalysisOptions>({});
  const [optionsShown, setOptionsShown] = useState(false);
  const [analysing, setAnalysing] = useState(false);
  const [videoFileMap, setVideoFileMap] = useState<VideoFileMap>({});

  const selections = useSessionSelections(sessionRecord, bestLap);
  const { committed, pending, selectedLap } = selections;
  const focus = useTabFocus({
    chooseLap: selections.chooseLap,
    clearSectors: selections.clearSectors,
  });

  const data = useSessionData({
    sessionId: id,
    activeTab: focus.tab,
    selectedChannels: selections.selectedChannels,
    selectedLap,
    selectedSector: selections.selectedSector,
    selectedSubSector: selections.selectedSubSector,
    benchmarkLap: committed,
    dataVersion,
  });
  const { session, validLaps } = data;
  // The first loaded record and best lap feed the defaults of the selections.
  if (session && !sessionRecord) setSessionRecord(session);
  const best = validLaps.find((lap) => lap.is_best)?.lap_number;
  if (bestLap === undefined && best !== undefined) setBestLap(best);
  const completeLaps = useMemo(() => filterCompleteLaps(validLaps), [validLaps]);
  const folders = useVideoFolders(id, committed?.session_id, data.benchmarkVboDir);
  const { sessionFolder, effectiveBenchmarkFolder } = folders;
  useShownRunKept(session, selectedRunId, data.patchSession);
  const analysis = session?.analysis;
  const { trackPaths, timingByScope } = data;
  const highlights = useMemo(
    () => buildFindingHighlights(analysis, trackPaths, timingByScope),
    [analysis, trackPaths, timingByScope],
  );

  const refresh = async () => {
    if (!session) return;
    const benchmark = pending;
    selections.commit(benchmark);
    setWarnings([]);
    setReprocessing(true);
    try {
      const outcome = await refreshing.mutateAsync({ circuitId: session.circuit_id, benchmark });
      setWarnings(outcome.warnings);
      if (outcome.ran) setDataVersion((v) => v + 1);
    } finally {
      setReprocessing(false);
    }
  };
  const remove = async () => {
    if (!session || !window.confirm('Delete this session? This cannot be undone.')) return;
    try {
      await deletion.mutateAsync(session.id);
      void navigate('/sessions');
    } catch (error) {
      window.alert(
        failureText(error, {
          fallback: 'Failed to delete session',
          denied: 'delete this session',
        }),
      );
    }
  };

  const videoTabProps: VideoTabProps = {
    vboFileName: session?.vbo_file_name,
    vboDir: sessionFolder,
    laps: completeLaps,
    benchmarkLap: committed,
    benchmarkLaps: data.benchmarkLaps,
    benchmarkVboFileName: data.benchmarkVboFileName,
    benchmarkVboDir: effectiveBenchmarkFolder,
    sessionAviTimes: data.sessionAviTimes,
    benchmarkAviTimes: data.benchmarkAviTimes,
    sectorHierarchy: data.sectorHierarchy,
  };
  const analysisTabProps = (shownSession: TelemetrySession): AnalysisTabProps => ({
    session: shownSession,
    patchSession: data.patchSession,
    allAnalyses: data.allAnalyses,
    analysesLoading: data.analysesLoading,
    setAnalyses: data.setAnalyses,
    validLaps,
    benchmarkVboFileName: data.benchmarkVboFileName,
    vboDir: sessionFolder,
    benchmarkVboDir: effectiveBenchmarkFolder,
    isAdmin,
    onShowOnMap: (findingId) => focus.showOnMap(findingId, analysis),
    selectedRunId,
    setSelectedRunId,
    analysisOptions,
    setAnalysisOptions,
    optionsShown,
    setOptionsShown,
    analysing,
    setAnalysing,
    videoFileMap,
    setVideoFileMap,
  });

  return {
    data,
    selections,
    focus,
    folders,
    isAdmin,
    completeLaps,
    highlights,
    reprocessing,
    warnings,
    dataVersion,
    videoTabProps,
    analysisTabProps,
    refresh,
    remove,
  };
}

export type SessionDetailState = ReturnType<typeof useSessionDetail>;
