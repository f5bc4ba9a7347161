import { useState } from 'react';
import { Link } from 'react-router';
import type { CoachAccess } from '../../api/coachesApi';
import {
  useAcceptInvite,
  useAllocateSession,
  useDeclineInvite,
  useMyDrivers,
  usePendingInvites,
} from '../../api/coachingQueries';
import { useDriverSessions, useSessionList } from '../../api/sessionListQueries';
import type { TelemetrySession } from '../../api/sessionTypes';
import { Badge } from '../../components/Badge';
import { Modal } from '../../components/Modal';
import { Spinner } from '../../components/Spinner';
import { failureText } from '../../client/failureText';

const OWN_SESSIONS = { limit: 100 };

type DriverSession = Pick<TelemetrySession, 'id' | 'name' | 'track_name' | 'date' | 'status'>;

const driverName = (r: CoachAccess) => r.driver_email || r.driver_user_id;
const localDate = (text: string | undefined) => (text ? new Date(text).toLocaleDateString() : '');

function StatusBadge({ status }: { status: string }) {
  return <Badge variant={status === 'ready' ? 'success' : 'info'}>{status}</Badge>;
}

/** A coach's side of the relationships: invitations, drivers' sessions, allocations. */
export function CoachPanelPage() {
  const pending = usePendingInvites();
  const active = useMyDrivers();
  const own = useSessionList(OWN_SESSIONS);
  const invites = pending.data ?? [];
  const drivers = active.data ?? [];
  const loading = pending.isLoading || active.isLoading;
  const ownSessions = own.data?.sessions ?? [];
  const ownLoading = own.isLoading;
  const [selected, setSelected] = useState<string | null>(null);
  const driverSessionsQuery = useDriverSessions(selected);
  const driverSessions = { list: (driverSessionsQuery.data ?? []) as DriverSession[] };
  const driverSessionsLoading = driverSessionsQuery.isLoading;
  const [allocating, setAllocating] = useState<TelemetrySession | null>(null);
  const [chosenDriver, setChosenDriver] = useState('');
  const [allocateError, setAllocateError] = useState('');
  const acceptInvite = useAcceptInvite();
  const declineInvite = useDeclineInvite();
  const allocation = useAllocateSession(OWN_SESSIONS);
  const busy = allocation.isPending;

  const accept = async (invite: CoachAccess) => {
    try {
      await acceptInvite.mutateAsync(invite.id);
    } catch (failure) {
      window.alert(failureText(failure, { fallback: 'Failed to accept invite' }));
    }
  };

  const decline = async (invite: CoachAccess) => {
    try {
      await declineInvite.mutateAsync(invite.id);
    } catch (failure) {
      window.alert(failureText(failure, { fallback: 'Failed to decline invite' }));
    }
  };

  const openAllocation = (session: TelemetrySession) => {
    setAllocating(session);
    setChosenDriver(session.allocated_driver_id ?? '');
    setAllocateError('');
  };
  const closeAllocation = () => {
    setAllocating(null);
    setAllocateError('');
  };

  const allocate = async () => {
    if (!allocating || !chosenDriver) return;
    setAllocateError('');
    try {
      await allocation.mutateAsync({ sessionId: allocating.id, driverUserId: chosenDriver });
      setAllocating(null);
      setChosenDriver('');
    } catch (failure) {
      setAllocateError(failureText(failure, { fallback: 'Failed to allocate session' }));
    }
  };

  if (loading) {
    return (
      <div className="page-loading">
        <Spinner size="lg" />
      </div>
    );
  }

  return (
    <div className="page">
      <h1>Coach Panel</h1>
      {invites.length > 0 && (
        <div className="card">
          <h3>Pending Invitations</h3>
          <div className="invite-list">
            {invites.map((invite) => (
              <div key={invite.id} className="invite-item">
                <span className="invite-email">{driverName(invite)}</span>
                <Badge variant="info">{invite.access_level}</Badge>
                <div className="invite-actions">
                  <button
                    type="button"
                    className="btn btn-primary btn-sm"
                    onClick={() => void accept(invite)}
                  >
                    Accept
                  </button>
                  <button
                    type="button"
                    className="btn btn-secondary btn-sm"
                    onClick={() => void decline(invite)}
                  >
                    Decline
                  </button>
                </div>
              </div>
            ))}
          </div>
        </div>
      )}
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
                onClick={() => setSelected(driver.driver_user_id)}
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
              {driverSessionsLoading ? (
                <Spinner />
              ) : driverSessions.list.length === 0 ? (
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
                    {driverSessions.list.map((s) => (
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
      <div className="card" style={{ marginTop: '2rem' }}>
        <h3>My Sessions</h3>
        <p className="text-muted">
          Allocate your sessions to a driver so they can view the telemetry data.
        </p>
        {ownLoading ? (
          <Spinner />
        ) : ownSessions.length === 0 ? (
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
              {ownSessions.map((s) => {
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
                        onClick={() => openAllocation(s)}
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
      <Modal
        isOpen={allocating !== null}
        onClose={closeAllocation}
        title={`Allocate: ${allocating?.name ?? ''}`}
      >
        <p className="text-muted">
          Choose a driver to allocate this session to. The driver will then be able to view the
          session&apos;s telemetry data and analysis.
        </p>
        {allocateError && (
          <div className="alert alert-error" style={{ marginBottom: '1rem' }}>
            {allocateError}
          </div>
        )}
        <div className="form-group">
          <label htmlFor="allocate-driver">Driver</label>
          <select
            id="allocate-driver"
            disabled={busy}
            value={chosenDriver}
            onChange={(e) => setChosenDriver(e.target.value)}
          >
            <option value="">Select a driver…</option>
            {drivers.map((d) => (
              <option key={d.id} value={d.driver_user_id}>
                {driverName(d)}
              </option>
            ))}
          </select>
        </div>
        <div
          style={{ display: 'flex', justifyContent: 'flex-end', gap: '0.5rem', marginTop: '1rem' }}
        >
          <button
            type="button"
            className="btn btn-secondary"
            disabled={busy}
            onClick={closeAllocation}
          >
            Cancel
          </button>
          <button
            type="button"
            className="btn btn-primary"
            disabled={busy || !chosenDriver}
            onClick={() => void allocate()}
          >
            {busy ? (
              <>
                <Spinner size="sm" /> Allocating…
              </>
            ) : (
              'Allocate'
            )}
          </button>
        </div>
      </Modal>
    </div>
  );
}
