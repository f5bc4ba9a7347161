// /sessions/:id — one session: header, six tabs, and the selections the tabs share.
import clsx from 'clsx';
import { useMemo, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { isApiError } from '../../client/apiClient';
import { useAuthStore } from '../../client/authStore';
import { sessionsApi } from '../../api/sessionsApi';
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
import { ChartsTab, defaultChannels } from './ChartsTab';
import { FilterSelectors } from './FilterSelectors';
import { DEBOUNCE_MS, useSessionData } from './useSessionData';

export const SESSION_TABS = [
  ['benchmark', 'Benchmark Lap'],
  ['timing', 'Timing'],
  ['charts', 'Charts'],
  ['map', 'Track Map'],
  ['findings', 'Analysis'],
  ['video', 'Video'],
] as const;
export type SessionTab = (typeof SESSION_TABS)[number][0];

export function deleteFailureText(error: unknown): string {
  if (isApiError(error))
    return error.status === 403
      ? 'Access denied. You do not have permission to delete this session.'
      : error.message;
  return 'Failed to delete session';
}

function LaterTab({ title }: { title: string }) {
  return (
    <div className="empty-state">
      <h3>{title}</h3>
      <p>Not available in this version yet.</p>
    </div>
  );
}

export function SessionDetailPage() {
  const { id = '' } = useParams();
  const navigate = useNavigate();
  const isAdmin = useAuthStore((s) => !!(s.user as { is_admin?: boolean } | null)?.is_admin);
  const [tab, setTab] = useState<SessionTab>('benchmark');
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

  const recordBenchmark = useMemo(
    () => (sessionRecord ? benchmarkFromRecord(sessionRecord) : null),
    [sessionRecord],
  );
  const committed = committedChoice ? committedChoice.value : recordBenchmark;
  const pending = pendingChoice ? pendingChoice.value : committed;
  const selectedLap = lapChoice ? lapChoice.lap : bestLap;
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
      await sessionsApi.delete(session.id);
      void navigate('/sessions');
    } catch (error) {
      window.alert(deleteFailureText(error));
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

  return (
    <div className="page">
      <div className="page-header">
        <div>
          <h1>{session.name}</h1>
          <div className="session-meta">
            {session.track_name} · {session.car} · {new Date(session.date).toLocaleDateString()}
          </div>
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
            onClick={() => setTab(key)}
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
            <LaterTab title="Track Map" />
          </>
        )}
        {tab === 'findings' && (
          <AnalysisTab
            session={session}
            allAnalyses={data.allAnalyses}
            analysesLoading={data.analysesLoading}
            setAnalyses={data.setAnalyses}
            patchSession={data.patchSession}
            validLaps={validLaps}
            benchmarkVboFileName={data.benchmarkVboFileName}
            sessionFolder={localStorage.getItem(`vboDir:${session.id}`) ?? undefined}
            benchmarkFolder={data.benchmarkVboDir}
            isAdmin={isAdmin}
            onShowOnMap={() => setTab('map')}
          />
        )}
        {tab === 'video' && (
          <DualVideoPanel
            vboFileName={session.vbo_file_name}
            vboDir={localStorage.getItem(`vboDir:${session.id}`) ?? undefined}
            laps={completeLaps}
            benchmarkLap={committed}
            benchmarkLaps={data.benchmarkLaps}
            benchmarkVboFileName={data.benchmarkVboFileName}
            benchmarkVboDir={data.benchmarkVboDir}
            sessionAviTimes={data.sessionAviTimes}
            benchmarkAviTimes={data.benchmarkAviTimes}
            sectorHierarchy={data.sectorHierarchy}
          />
        )}
      </div>
    </div>
  );
}
