// /sessions: the user's sessions, 20 to a page, with a circuit filter and the re-process dialog.
import { Link } from 'react-router';
import type { CircuitSummary } from '../../api/circuitsApi';
import { ErrorMessage } from '../../components/ErrorMessage';
import { Pagination } from '../../components/Pagination';
import { Spinner } from '../../components/Spinner';
import { ReprocessDialog } from './ReprocessDialog';
import { SessionsTable } from './SessionsTable';
import { useSessionsPage } from './useSessionsPage';

export { PAGE_SIZE } from './useSessionsPage';

export function SessionsPage() {
  const list = useSessionsPage();
  const { dialog } = list;

  if (list.error) return <ErrorMessage message={list.error} onRetry={list.reload} />;

  return (
    <div className="page">
      <div className="page-header">
        <h1>Sessions</h1>
        <Link to="/upload" className="btn btn-primary">
          Upload VBO
        </Link>
      </div>
      <CircuitFilter
        value={list.circuitFilter}
        circuits={list.circuits}
        onValue={list.filterCircuit}
      />
      {list.loading ? (
        <div className="page-loading">
          <Spinner />
        </div>
      ) : list.sessions.length === 0 ? (
        <div className="empty-state">
          <h3>No sessions yet</h3>
          <p>Upload a VBO file to get started with telemetry analysis.</p>
          <Link to="/upload" className="btn btn-primary">
            Upload Your First VBO
          </Link>
        </div>
      ) : (
        <SessionsTable
          sessions={list.sessions}
          circuits={list.circuits}
          onReprocess={dialog.open}
        />
      )}
      {list.pages > 1 && <Pagination page={list.page} pages={list.pages} onPage={list.setPage} />}
      {dialog.target && (
        <ReprocessDialog
          target={dialog.target}
          onTargetChange={dialog.setTarget}
          running={dialog.running}
          successText={dialog.successText}
          errorText={dialog.errorText}
          onRun={dialog.run}
          onClose={dialog.close}
        />
      )}
    </div>
  );
}

function CircuitFilter({
  value,
  circuits,
  onValue,
}: {
  value: string;
  circuits: CircuitSummary[];
  onValue(circuitId: string): void;
}) {
  return (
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
        value={value}
        onChange={(e) => onValue(e.target.value)}
      >
        <option value="">All Circuits</option>
        {circuits.map((c) => (
          <option key={c.id} value={c.id}>
            {c.name}
          </option>
        ))}
      </select>
    </div>
  );
}
