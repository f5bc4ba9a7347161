// /sessions/:id — one session: header, six tabs, and the selections the tabs share.
import clsx from 'clsx';
import { useMemo, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import type { AnalysisOptions } from '../../api/analysisTypes';
import { failureText } from '../../client/failureText';
import { useAuthStore } from '../../client/authStore';
import { inDesktopShell } from '../../client/bridge';
import { useDeleteSession } from '../../api/sessionMutations';
import type { TelemetrySession } from '../../api/sessionTypes';
import { Badge } from '../../components/Badge';
import { filterCompleteLaps, type BenchmarkLap } from '../../components/benchmarkLaps';
import { ErrorMessage } from '../../components/ErrorMessage';
import { LapsTable } from '../../components/LapsTable';
import { Spinner } from '../../components/Spinner';
import { DualVideoPanel } from '../../components/video/DualVideoPanel';
import { AdminDebugPanel, benchmarkText, orAll } from './AdminDebugPanel';
import { AnalysisTab } from './AnalysisTab';
import { AssignCoachDropdown } from './AssignCoachDropdown';
import { BenchmarkTab } from './BenchmarkTab';
import { benchmarkFromRecord, isBenchmarkDirty, refreshBenchmark } from './benchmarkRefresh';
import { defaultChannels } from './defaultChannels';
import { FilterSelectors } from './FilterSelectors';
import { buildFindingHighlights } from './findingHighlights';
import type { AnalysisTabProps, VideoFileMap, VideoTabProps } from './sessionTabProps';
import { SessionMeta } from './SessionMeta';
import { DEBOUNCE_MS, useSessionData } from './useSessionData';
import { SESSION_TABS, useTabFocus } from './useTabFocus';
import { useVideoFolders } from './useVideoFolders';
import { lazyNamed } from '../app/lazyPage';
import { VideoFolderControls } from './VideoFolderControls';

// The chart and map libraries are most of the page's script: fetched when their tab first shows.
const ChartsTab = lazyNamed(
  () => import('./ChartsTab'),
  (m) => m.ChartsTab,
);
const MapTab = lazyNamed(
  () => import('./MapTab'),
  (m) => m.MapTab,
);

export function SessionDetailPage() {
  const { id = '' } = useParams();
  // A page of its own per session, so no selection or folder carries over to another session.
  return <SessionDetail key={id} id={id} />;
}

function SessionDetail({ id }: { id: string }) {
  const navigate = useNavigate();
  const deletion = useDeleteSession();
  const isAdmin = useAuthStore((s) => !!(s.user as { is_admin?: boolean } | null)?.is_admin);
  // Until the user chooses, the lap follows the best valid lap and the benchmark the one the
  // session record names; derived rather than copied so that a late reply still applies.
  const [lapChoice, setLapChoice] = useState<{ lap: number | undefined } | null>(null);
  const [selectedSector, setSelectedSector] = useState<string | undefined>();
  const [selectedSubSector, setSelectedSubSector] = useState<string | undefined>();
  const [channelChoice, setChannelChoice] = useState<string[]>([]);
  const [xAxisMode, setXAxisMode] = useState<'distance' | 'time'>('distance');
  const [committedChoice, setCommittedChoice] = useState<{ value: BenchmarkLap | null } | null>(
    null,
  );
  const [pendingChoice, setPendingChoice] = useState<{ value: BenchmarkLap | null } | null>(null);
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

  const recordBenchmark = useMemo(
    () => (sessionRecord ? benchmarkFromRecord(sessionRecord) : null),
    [sessionRecord],
  );
  const committed = committedChoice ? committedChoice.value : recordBenchmark;
  const pending = pendingChoice ? pendingChoice.value : committed;
  const selectedLap = lapChoice ? lapChoice.lap : bestLap;
  const { tab, selectedFinding, selectTab, showOnMap } = useTabFocus({
    chooseLap: (lap) => setLapChoice({ lap }),
    clearSectors: () => {
      setSelectedSector(undefined);
      setSelectedSubSector(undefined);
    },
  });
  const selectedChannels =
    channelChoice.length > 0 ? channelChoice : (defaultChannels(sessionRecord?.channels) ?? []);

  const data = useSessionData({
    sessionId: id,
    activeTab: tab,
    selectedChannels,
    selectedLap,
    selectedSector,
    selectedSubSector,
    benchmarkLap: committed,
    dataVersion,
  });
  const { session, validLaps } = data;
  // The first loaded record and best lap feed the defaults above.
  if (session && !sessionRecord) setSessionRecord(session);
  const best = validLaps.find((lap) => lap.is_best)?.lap_number;
  if (bestLap === undefined && best !== undefined) setBestLap(best);
  const completeLaps = useMemo(() => filterCompleteLaps(validLaps), [validLaps]);
  const folders = useVideoFolders(id, committed?.session_id, data.benchmarkVboDir);
  const { sessionFolder, effectiveBenchmarkFolder } = folders;
  const analysis = session?.analysis;
  const { trackPaths, timingByScope } = data;
  const highlights = useMemo(
    () => buildFindingHighlights(analysis, trackPaths, timingByScope),
    [analysis, trackPaths, timingByScope],
  );

  const channels = session?.channels;

  if (data.sessionLoading)
    return (
      <div className="page-loading">
        <Spinner size="lg" />
      </div>
    );
  if (data.sessionError) return <ErrorMessage message={data.sessionError} />;
  if (!session) return <ErrorMessage message="Session not found" />;

  const dirty = isBenchmarkDirty(pending, committed);
  const chooseLap = (lap: number | undefined) => setLapChoice({ lap });
  const refresh = async () => {
    const benchmark = pending;
    setCommittedChoice({ value: benchmark });
    setWarnings([]);
    setReprocessing(true);
    try {
      const outcome = await refreshBenchmark(session.id, session.circuit_id, benchmark);
      setWarnings(outcome.warnings);
      if (outcome.ran) {
        setDataVersion((v) => v + 1);
        data.invalidateAll();
      }
    } finally {
      setReprocessing(false);
    }
  };
  const remove = async () => {
    if (!window.confirm('Delete this session? This cannot be undone.')) return;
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
  const selectors = completeLaps.length > 0 && (
    <FilterSelectors
      laps={completeLaps}
      sectorNames={data.sectorNames}
      hierarchy={data.sectorHierarchy}
      selectedLap={selectedLap}
      selectedSector={selectedSector}
      selectedSubSector={selectedSubSector}
      onLap={chooseLap}
      onSector={(sector) => {
        setSelectedSector(sector);
        setSelectedSubSector(undefined);
      }}
      onSubSector={(sector, sub) => {
        if (sub !== undefined) setSelectedSector(sector);
        setSelectedSubSector(sub);
      }}
    />
  );
  const scopeLine = `Selected lap: ${orAll(selectedLap)} | Sector: ${orAll(selectedSector)} | Sub-Sector: ${orAll(selectedSubSector)}`;
  const points = (list: { data: unknown[] }[]) => list.reduce((n, s) => n + s.data.length, 0);

  const videoTabProps: VideoTabProps = {
    vboFileName: session.vbo_file_name,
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
  const analysisTabProps: AnalysisTabProps = {
    session,
    patchSession: data.patchSession,
    allAnalyses: data.allAnalyses,
    analysesLoading: data.analysesLoading,
    setAnalyses: data.setAnalyses,
    validLaps,
    benchmarkVboFileName: data.benchmarkVboFileName,
    vboDir: sessionFolder,
    benchmarkVboDir: effectiveBenchmarkFolder,
    isAdmin,
    onShowOnMap: (findingId) => showOnMap(findingId, analysis),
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
  };

  return (
    <div className="page">
      <div className="page-header">
        <div>
          <h1>{session.name}</h1>
          <SessionMeta session={session} />
        </div>
        <div className="header-actions">
          <Badge variant={session.status === 'ready' ? 'success' : 'info'}>{session.status}</Badge>
          <AssignCoachDropdown sessionId={session.id} />
          <button type="button" className="btn btn-danger btn-sm" onClick={() => void remove()}>
            Delete
          </button>
        </div>
      </div>
      <div className="tab-nav">
        {SESSION_TABS.map(([key, label]) => (
          <button
            type="button"
            key={key}
            className={clsx('tab', tab === key && 'active')}
            onClick={() => selectTab(key)}
          >
            {label}
          </button>
        ))}
      </div>
      <div className="tab-content">
        {tab === 'benchmark' && (
          <BenchmarkTab
            sessionId={session.id}
            pending={pending}
            committed={committed}
            dirty={dirty}
            reprocessing={reprocessing}
            warnings={warnings}
            dataVersion={dataVersion}
            benchmarkLaps={data.benchmarkLaps}
            isAdmin={isAdmin}
            onPendingChange={(value) => setPendingChoice({ value })}
            onRefresh={() => void refresh()}
          />
        )}
        {tab === 'timing' && (
          <div className="timing-panel">
            {validLaps.length === 0 ? (
              <div className="empty-state">
                <h3>No Lap Data</h3>
                <p>
                  Lap timing data is not available. Associate this session with a circuit to enable
                  lap detection.
                </p>
              </div>
            ) : (
              <LapsTable
                laps={validLaps}
                benchmarkLap={committed}
                benchmarkLaps={data.benchmarkLaps}
              />
            )}
            {isAdmin && (
              <AdminDebugPanel
                lines={[
                  '🔧 Debug (Timing)',
                  `Laps: ${validLaps.length} (after outlier filter) | Sectors: ${data.sectorNames.join(', ') || 'none'}`,
                  `Lap times: ${validLaps.map((l) => `L${l.lap_number}=${l.lap_time}ms`).join(', ')}`,
                  `Committed benchmark: ${benchmarkText(committed)}`,
                  `Pending benchmark: ${benchmarkText(pending)}`,
                  `Dirty: ${dirty} | DataVersion: ${dataVersion}`,
                ]}
              />
            )}
          </div>
        )}
        {tab === 'charts' && (
          <>
            {selectors}
            <ChartsTab
              channels={channels ?? []}
              selectedChannels={selectedChannels}
              onChannels={setChannelChoice}
              xAxisMode={xAxisMode}
              onXAxisMode={setXAxisMode}
              data={data.channelData}
              benchmarkData={data.benchmarkChannelData}
              benchmarkName={committed?.session_name}
            />
            {isAdmin && (
              <AdminDebugPanel
                lines={[
                  '🔧 Debug (Charts)',
                  `Selected channels: ${selectedChannels.join(', ')}`,
                  scopeLine,
                  `Session points: ${points(data.channelData)} | Ref points: ${points(data.benchmarkChannelData)}`,
                  `Benchmark session: ${committed ? `${committed.session_id} L${committed.lap_number}` : 'none'}`,
                  `Data: React Query cached | Debounce: ${DEBOUNCE_MS}ms`,
                ]}
              />
            )}
          </>
        )}
        {tab === 'map' && (
          <>
            {selectors}
            <MapTab
              paths={trackPaths}
              markers={data.transitionMarkers}
              highlights={highlights}
              selectedFindingId={selectedFinding}
              isAdmin={isAdmin}
              scopeLine={scopeLine}
              sectorHierarchy={data.sectorHierarchy}
            />
          </>
        )}
        {tab === 'findings' && <AnalysisTab {...analysisTabProps} />}
        {tab === 'video' && (
          <>
            {inDesktopShell() && (
              <VideoFolderControls
                sessionFolder={videoTabProps.vboDir}
                hasBenchmark={videoTabProps.benchmarkLap !== null}
                benchmarkFolder={videoTabProps.benchmarkVboDir}
                onChooseSessionFolder={() => void folders.chooseSessionFolder()}
                onChooseBenchmarkFolder={() => void folders.chooseBenchmarkFolder()}
              />
            )}
            <DualVideoPanel {...videoTabProps} />
          </>
        )}
      </div>
    </div>
  );
}
