import { Link } from 'react-router';
import type { CoachAccess } from '../../api/coachesApi';
import type { TelemetrySession } from '../../api/sessionTypes';
import { Badge } from '../../components/Badge';
import { Spinner } from '../../components/Spinner';
import { StatusBadge, driverName, localDate } from './coachParts';

interface Props {
  sessions: TelemetrySession[];
  loading: boolean;
  drivers: CoachAccess[];
  onAllocate(session: TelemetrySession): void;
}

/** The coach's own sessions, each with the driver it is allocated to. */
export function OwnSessions({ sessions, loading, drivers, onAllocate }: Props) {
  return (
    <div className="card" style={{ marginTop: '2rem' }}>
      <h3>My Sessions</h3>
      <p className="text-muted">
        Allocate your sessions to a driver so they can view the telemetry data.
      </p>
      {loading ? (
        <Spinner />
      ) : sessions.length === 0 ? (
        <p className="text-muted">You have no sessions to allocate.</p>
      ) : (
        <table className="data-table">
          <thead>
            <tr>
              <th>Name</th>
              <th>Date</th>
              <th>Status</th>
              <th>Allocated To</th>
              <th>Actions</th>
            </tr>
          </thead>
          <tbody>
            {sessions.map((s) => {
              const allocatedTo = s.allocated_driver_id
                ? drivers.find((d) => d.driver_user_id === s.allocated_driver_id)
                : undefined;
              return (
                <tr key={s.id}>
                  <td>
                    <Link to={`/sessions/${encodeURIComponent(s.id)}`}>{s.name}</Link>
                  </td>
                  <td>{localDate(s.date)}</td>
                  <td>
                    <StatusBadge status={s.status} />
                  </td>
                  <td>
                    {allocatedTo ? (
                      <Badge variant="neutral">{driverName(allocatedTo)}</Badge>
                    ) : (
                      <span className="text-muted">—</span>
                    )}
                  </td>
                  <td>
                    <button
                      type="button"
                      className="btn btn-secondary btn-sm"
                      disabled={drivers.length === 0}
                      title={
                        drivers.length === 0
                          ? 'No active drivers to allocate to'
                          : 'Allocate to a driver'
                      }
                      onClick={() => onAllocate(s)}
                    >
                      {s.allocated_driver_id ? 'Reassign' : 'Allocate'}
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </div>
  );
}
