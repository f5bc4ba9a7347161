import { useState, type FormEvent } from 'react';
import type { AccessLevel } from '../../api/coachesApi';
import {
  useChangeAccessLevel,
  useInviteCoach,
  useMyCoaches,
  useRevokeCoach,
  useSetDefaultCoach,
} from '../../api/coachingQueries';
import { useAuthStore } from '../../client/authStore';
import { Badge, type BadgeVariant } from '../../components/Badge';
import { Modal } from '../../components/Modal';
import { Spinner } from '../../components/Spinner';
import { failureText } from '../../client/failureText';

const LEVELS: Array<{ value: AccessLevel; short: string; long: string }> = [
  { value: 'view', short: 'View', long: 'View - Can see sessions and analysis' },
  { value: 'annotate', short: 'Annotate', long: 'Annotate - Can add notes to findings' },
  { value: 'full', short: 'Full', long: 'Full - Can trigger analysis on your behalf' },
];

const STATUS_VARIANT: Record<string, BadgeVariant> = {
  pending: 'warning',
  active: 'success',
  revoked: 'danger',
};

/** A driver's coaches: invitations, access levels, the default coach and revocation. */
export function MyCoachesPage() {
  const user = useAuthStore((s) => s.user);
  const setUser = useAuthStore((s) => s.setUser);
  const coachesQuery = useMyCoaches();
  const coaches = coachesQuery.data ?? [];
  const loading = coachesQuery.isPending && !coachesQuery.isError;
  const [inviteError, setInviteError] = useState('');
  const error =
    inviteError ||
    (coachesQuery.error
      ? failureText(coachesQuery.error, { fallback: 'Failed to load coaches' })
      : '');
  const [inviteOpen, setInviteOpen] = useState(false);
  const [email, setEmail] = useState('');
  const [level, setLevel] = useState<AccessLevel>('view');
  const inviteCoach = useInviteCoach();
  const sending = inviteCoach.isPending;
  const levelChange = useChangeAccessLevel();
  const revocation = useRevokeCoach();
  const defaultCoach = useSetDefaultCoach();

  const invite = async (event: FormEvent) => {
    event.preventDefault();
    try {
      await inviteCoach.mutateAsync({ coach_email: email, access_level: level });
      setInviteOpen(false);
      setEmail('');
    } catch (failure) {
      setInviteError(failureText(failure, { fallback: 'Failed to send invite' }));
    }
  };

  const changeLevel = async (id: string, value: AccessLevel) => {
    try {
      await levelChange.mutateAsync({ id, level: value });
    } catch (failure) {
      // The select goes on showing the stored level; the user hears why, as for the row's other
      // actions.
      window.alert(failureText(failure, { fallback: 'Failed to update access level' }));
    }
  };

  const makeDefault = async (coachUserId: string) => {
    try {
      await defaultCoach.mutateAsync(coachUserId);
      const current = useAuthStore.getState().user;
      if (current) setUser({ ...current, default_coach_id: coachUserId });
    } catch (failure) {
      window.alert(failureText(failure, { fallback: 'Failed to set default coach' }));
    }
  };

  const revoke = async (id: string) => {
    if (!window.confirm("Revoke this coach's access?")) return;
    try {
      await revocation.mutateAsync(id);
    } catch (failure) {
      window.alert(failureText(failure, { fallback: 'Failed to revoke access' }));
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
      <div className="page-header">
        <h1>My Coaches</h1>
        <button type="button" className="btn btn-primary" onClick={() => setInviteOpen(true)}>
          Invite Coach
        </button>
      </div>
      {error && <div className="alert alert-error">{error}</div>}
      {coaches.length === 0 ? (
        <div className="empty-state">
          <h3>No coaches yet</h3>
          <p>Invite a coach to share your telemetry data and get expert analysis.</p>
        </div>
      ) : (
        <table className="data-table">
          <thead>
            <tr>
              <th>Coach</th>
              <th>Status</th>
              <th>Access Level</th>
              <th>Default</th>
              <th>Actions</th>
            </tr>
          </thead>
          <tbody>
            {coaches.map((coach) => {
              const active = coach.status === 'active';
              const isDefault = coach.coach_user_id === user?.default_coach_id;
              return (
                <tr key={coach.id}>
                  <td>{coach.coach_email || coach.coach_user_id}</td>
                  <td>
                    <Badge variant={STATUS_VARIANT[coach.status] ?? 'neutral'}>
                      {coach.status}
                    </Badge>
                  </td>
                  <td>{coach.access_level}</td>
                  <td>
                    {active && (
                      <button
                        type="button"
                        className={`btn btn-sm ${isDefault ? 'btn-primary' : 'btn-secondary'}`}
                        onClick={() => void makeDefault(coach.coach_user_id)}
                      >
                        {isDefault ? 'Default' : 'Set Default'}
                      </button>
                    )}
                  </td>
                  <td>
                    {active && (
                      <>
                        <select
                          className="inline-select"
                          value={coach.access_level}
                          onChange={(e) =>
                            void changeLevel(coach.id, e.target.value as AccessLevel)
                          }
                        >
                          {LEVELS.map((l) => (
                            <option key={l.value} value={l.value}>
                              {l.short}
                            </option>
                          ))}
                        </select>{' '}
                        <button
                          type="button"
                          className="btn btn-danger btn-sm"
                          onClick={() => void revoke(coach.id)}
                        >
                          Revoke
                        </button>
                      </>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      <Modal isOpen={inviteOpen} onClose={() => setInviteOpen(false)} title="Invite Coach">
        <form onSubmit={(e) => void invite(e)}>
          <div className="form-group">
            <label htmlFor="coachEmail">Coach Email</label>
            <input
              id="coachEmail"
              type="email"
              required
              placeholder="coach@example.com"
              value={email}
              onChange={(e) => setEmail(e.target.value)}
            />
          </div>
          <div className="form-group">
            <label htmlFor="accessLevel">Access Level</label>
            <select
              id="accessLevel"
              value={level}
              onChange={(e) => setLevel(e.target.value as AccessLevel)}
            >
              {LEVELS.map((l) => (
                <option key={l.value} value={l.value}>
                  {l.long}
                </option>
              ))}
            </select>
          </div>
          <button type="submit" className="btn btn-primary btn-full" disabled={sending}>
            {sending ? <Spinner size="sm" /> : 'Send Invite'}
          </button>
        </form>
      </Modal>
    </div>
  );
}
