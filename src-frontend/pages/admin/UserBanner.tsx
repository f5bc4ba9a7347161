import type { AdminUser } from '../../api/adminApi';
import { Badge } from '../../components/Badge';

export const localDateTime = (text: string | undefined) =>
  text ? new Date(text).toLocaleString() : '';

/** The account's e-mail, its state and roles as badges, and when it was registered. */
export function UserBanner({ user }: { user: AdminUser }) {
  return (
    <div className="admin-user-banner">
      <div className="admin-user-email">{user.email}</div>
      <div className="admin-user-badges">
        {user.is_active === false ? (
          <Badge variant="danger">suspended</Badge>
        ) : (
          <Badge variant="success">active</Badge>
        )}
        {user.can_drive && <Badge variant="neutral">driver</Badge>}
        {user.can_coach && <Badge variant="info">coach</Badge>}
        {user.is_admin && <Badge variant="warning">admin</Badge>}
        {user.mfa_enabled && <Badge variant="success">MFA</Badge>}
        {user.email_confirmed ? (
          <Badge variant="success">verified</Badge>
        ) : (
          <Badge variant="danger">unverified</Badge>
        )}
      </div>
      <small className="text-muted">Registered {localDateTime(user.registered_at)}</small>
    </div>
  );
}
