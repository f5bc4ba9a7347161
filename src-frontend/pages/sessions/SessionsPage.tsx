// /sessions: the user's sessions, 20 to a page, with a circuit filter and the re-process dialog.
import { useState } from 'react';
import { Link } from 'react-router';
import { failureText } from '../../client/failureText';
import { useProgressStore } from '../../client/progressStore';
import { useReprocess } from '../../api/reprocessing';
import { useCircuitIds, useSessionList } from '../../api/sessionListQueries';
import type { SessionStatus, TelemetrySession } from '../../api/sessionTypes';
import { Badge, type BadgeVariant } from '../../components/Badge';
import { ErrorMessage } from '../../components/ErrorMessage';
import { Spinner } from '../../components/Spinner';
import { ReprocessDialog, runReprocessing, type ReprocessTarget } from './ReprocessDialog';

export const PAGE_SIZE = 20;

const STATUS_BADGES: Record<SessionStatus, BadgeVariant> = {
  uploaded: 'info',
  processing: 'warning',
  ready: 'success',
  error: 'danger',
};

export function SessionsPage() {
  const [page, setPage] = useState(1);
  const [circuitFilter, setCircuitFilter] = useState('');
  const list = useSessionList({ page, limit: PAGE_SIZE, circuit_id: circuitFilter || undefined });
  const sessions = Array.isArray(list.data?.sessions) ? list.data.sessions : [];
  const total = typeof list.data?.total === 'number' ? list.data.total : 0;
  // Every load of the list, also a reload after a re-processing, shows the loading state.
  const loading = list.isFetching;
  const error =
    list.error && !loading
      ? failureText(list.error, { fallback: 'Failed to load sessions', denied: 'view sessions' })
      : '';
  const circuits = useCircuitIds().data ?? [];
  const [target, setTarget] = useState<ReprocessTarget | null>(null);
  const [running, setRunning] = useState(false);
  const [successText, setSuccessText] = useState<string | null>(null);
  const [reprocessError, setReprocessError] = useState('');
  const resetProcessing = useProgressStore((s) => s.resetProcessing);
  const reprocess = useReprocess();

  const load = () => void list.refetch();

  const circuitNames = new Map(circuits.map((c) => [c.id, c.name]));

  const openDialog = (session: TelemetrySession) => {
    setTarget({
      sessionId: session.id,
      sessionName: session.name,
      circuitId: session.circuit_id,
      benchmarkLap: null,
      smoothingContext: 'lap_comparison',
      processSmoothing: true,
      processPosition: true,
    });
    setSuccessText(null);
    setReprocessError('');
  };

  const closeDialog = () => {
    if (target) resetProcessing(target.sessionId);
    setTarget(null);
    setSuccessText(null);
    setReprocessError('');
  };

  const run = async () => {
    if (!target) return;
    setRunning(true);
    setSuccessText(null);
    setReprocessError('');
    try {
      const outcome = await runReprocessing(target, (sessionId, options) =>
        reprocess.mutateAsync({ sessionId, options }),
      );
      setReprocessError(outcome.error);
      if (outcome.success) setSuccessText(outcome.success);
    } finally {
      setRunning(false);
    }
  };

  if (error) return <ErrorMessage message={error} onRetry={load} />;

  const pages = Math.ceil(total / PAGE_SIZE);
  return (
    <div className="page">
      <div className="page-header">
        <h1>Sessions</h1>
        <Link to="/upload" className="btn btn-primary">
          Upload VBO
        </Link>
      </div>
      <div
        className="filter-bar"
        style={{ display: 'flex', alignItems: 'center', gap: '0.5rem', marginBottom: '1rem' }}
      >
        <label htmlFor="circuit-filter" style={{ fontWeight: 500 }}>
          Circuit:
        </label>
        <select
          id="circuit-filter"
          style={{ minWidth: 200 }}
          value={circuitFilter}
          onChange={(e) => {
            const value = e.target.value;
            setCircuitFilter(value);
            setPage(1);
          }}
        >
          <option value="">All Circuits</option>
          {circuits.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
      </div>
      {loading ? (
        <div className="page-loading">
          <Spinner />
        </div>
      ) : sessions.length === 0 ? (
        <div className="empty-state">
          <h3>No sessions yet</h3>
          <p>Upload a VBO file to get started with telemetry analysis.</p>
          <Link to="/upload" className="btn btn-primary">
            Upload Your First VBO
          </Link>
        </div>
      ) : (
        <table className="data-table">
          <thead>
            <tr>
              {[
                'Name',
                'Circuit',
                'Track',
                'Car',
                'Date',
                'Laps',
                'Status',
                'Analysis',
                'Actions',
              ].map((column) => (
                <th key={column}>{column}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {sessions.map((session) => (
              <tr key={session.id}>
                <td>
                  <Link to={`/sessions/${encodeURIComponent(session.id)}`} className="table-link">
                    {session.name}
                  </Link>
                </td>
                <td>
                  {session.circuit_id ? (
                    (circuitNames.get(session.circuit_id) ?? '—')
                  ) : (
                    <span className="text-muted">—</span>
                  )}
                </td>
                <td>{session.track_name}</td>
                <td>{session.car}</td>
                <td>{new Date(session.date).toLocaleDateString()}</td>
                <td>{session.lap_count ?? '-'}</td>
                <td>
                  <Badge variant={STATUS_BADGES[session.status] ?? 'neutral'}>
                    {session.status}
                  </Badge>
                </td>
                <td>
                  {session.has_analysis ? (
                    <Badge variant="success">Complete</Badge>
                  ) : (
                    <Badge variant="neutral">None</Badge>
                  )}
                </td>
                <td>
                  <button
                    type="button"
                    className="btn btn-secondary btn-sm"
                    title="Re-run processing pipelines with a benchmark lap"
                    onClick={() => openDialog(session)}
                  >
                    Re-process
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {total > PAGE_SIZE && (
        <div className="pagination">
          <button
            type="button"
            className="btn btn-secondary"
            disabled={page === 1}
            onClick={() => setPage((p) => p - 1)}
          >
            Previous
          </button>
          <span>
            Page {page} of {pages}
          </span>
          <button
            type="button"
            className="btn btn-secondary"
            disabled={page * PAGE_SIZE >= total}
            onClick={() => setPage((p) => p + 1)}
          >
            Next
          </button>
        </div>
      )}
      {target && (
        <ReprocessDialog
          target={target}
          onTargetChange={setTarget}
          running={running}
          successText={successText}
          errorText={reprocessError}
          onRun={() => void run()}
          onClose={closeDialog}
        />
      )}
    </div>
  );
}
