import { Link } from 'react-router';
import type { CoachAccess } from '../../api/coachesApi';
import { Badge } from '../../components/Badge';
import { Spinner } from '../../components/Spinner';
import { StatusBadge, driverName, localDate } from './coachParts';
import type { DriverSession } from './useCoachPanel';

interface Props {
  drivers: CoachAccess[];
  selected: string | null;
  onSelect(driverUserId: string): void;
  sessions: DriverSession[];
  loading: boolean;
}

/** The coach's drivers, and the sessions of the one chosen. */
export function DriverSessions({ drivers, selected, onSelect, sessions, loading }: Props) {
  return (
    <div className="coach-layout">
      <div className="driver-list">
        <h3>My Drivers</h3>
        {drivers.length === 0 ? (
          <p className="text-muted">No drivers have granted you access yet.</p>
        ) : (
          drivers.map((driver) => (
            <button
              type="button"
              key={driver.id}
              className={`driver-item${driver.driver_user_id === selected ? ' active' : ''}`}
              onClick={() => onSelect(driver.driver_user_id)}
            >
              <span>{driverName(driver)}</span>
              <Badge variant="neutral">{driver.access_level}</Badge>
            </button>
          ))
        )}
      </div>
      <div className="driver-sessions">
        {!selected ? (
          <div className="empty-state">
            <p>Select a driver to view their sessions.</p>
          </div>
        ) : (
          <>
            <h3>Sessions</h3>
            {loading ? (
              <Spinner />
            ) : sessions.length === 0 ? (
              <p className="text-muted">No sessions available.</p>
            ) : (
              <table className="data-table">
                <thead>
                  <tr>
                    <th>Name</th>
                    <th>Track</th>
                    <th>Date</th>
                    <th>Status</th>
                  </tr>
                </thead>
                <tbody>
                  {sessions.map((s) => (
                    <tr key={s.id}>
                      <td>
                        <Link to={`/sessions/${encodeURIComponent(s.id)}`}>{s.name}</Link>
                      </td>
                      <td>{s.track_name}</td>
                      <td>{localDate(s.date)}</td>
                      <td>
                        <StatusBadge status={s.status} />
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            )}
          </>
        )}
      </div>
    </div>
  );
}
