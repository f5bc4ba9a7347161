import type { CoachAccess } from '../../api/coachesApi';
import { Badge } from '../../components/Badge';
import { driverName } from './coachParts';

interface Props {
  invites: CoachAccess[];
  onAccept(invite: CoachAccess): void;
  onDecline(invite: CoachAccess): void;
}

/** The drivers' invitations that wait for the coach's answer. */
export function PendingInvites({ invites, onAccept, onDecline }: Props) {
  return (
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
                onClick={() => onAccept(invite)}
              >
                Accept
              </button>
              <button
                type="button"
                className="btn btn-secondary btn-sm"
                onClick={() => onDecline(invite)}
              >
                Decline
              </button>
            </div>
          </div>
        ))}
      </div>
    </div>
  );
}
