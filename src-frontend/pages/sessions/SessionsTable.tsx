import { Link } from 'react-router';
import type { CircuitSummary } from '../../api/circuitsApi';
import type { SessionStatus, TelemetrySession } from '../../api/sessionTypes';
import { Badge, type BadgeVariant } from '../../components/Badge';

const STATUS_BADGES: Record<SessionStatus, BadgeVariant> = {
  uploaded: 'info',
  processing: 'warning',
  ready: 'success',
  error: 'danger',
};

const COLUMNS = [
  'Name',
  'Circuit',
  'Track',
  'Car',
  'Date',
  'Laps',
  'Status',
  'Analysis',
  'Actions',
];

interface Props {
  sessions: TelemetrySession[];
  circuits: CircuitSummary[];
  onReprocess(session: TelemetrySession): void;
}

/** One row per session, with its circuit's name and its re-process button. */
export function SessionsTable({ sessions, circuits, onReprocess }: Props) {
  const circuitNames = new Map(circuits.map((c) => [c.id, c.name]));
  return (
    <table className="data-table">
      <thead>
        <tr>
          {COLUMNS.map((column) => (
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
              <Badge variant={STATUS_BADGES[session.status] ?? 'neutral'}>{session.status}</Badge>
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
                onClick={() => onReprocess(session)}
              >
                Re-process
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
