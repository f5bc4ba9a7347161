import { useAuthStore } from '../../client/authStore';
import { PageLoading } from '../../components/Spinner';
import { CoachesTable } from './CoachesTable';
import { InviteCoachDialog } from './InviteCoachDialog';
import { useCoachAccess } from './useCoachAccess';

/** A driver's coaches: invitations, access levels, the default coach and revocation. */
export function MyCoachesPage() {
  const user = useAuthStore((s) => s.user);
  const access = useCoachAccess();

  if (access.loading) {
    return <PageLoading />;
  }

  return (
    <div className="page">
      <div className="page-header">
        <h1>My Coaches</h1>
        <button type="button" className="btn btn-primary" onClick={access.invitation.open}>
          Invite Coach
        </button>
      </div>
      {access.error && <div className="alert alert-error">{access.error}</div>}
      {access.coaches.length === 0 ? (
        <div className="empty-state">
          <h3>No coaches yet</h3>
          <p>Invite a coach to share your telemetry data and get expert analysis.</p>
        </div>
      ) : (
        <CoachesTable
          coaches={access.coaches}
          defaultCoachId={user?.default_coach_id}
          onMakeDefault={(coachUserId) => void access.makeDefault(coachUserId)}
          onChangeLevel={(id, level) => void access.changeLevel(id, level)}
          onRevoke={(id) => void access.revoke(id)}
        />
      )}
      <InviteCoachDialog invitation={access.invitation} />
    </div>
  );
}
