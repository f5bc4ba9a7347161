import type { AdminUser } from '../../api/adminApi';
import { Badge } from '../../components/Badge';

/** One row per account; its e-mail and its "View" open the account's detail. */
export function UsersTable({
  users,
  onOpen,
}: {
  users: AdminUser[];
  onOpen(userId: string): void;
}) {
  return (
    <table className="data-table">
      <thead>
        <tr>
          <th>Email</th>
          <th>Account</th>
          <th>Roles</th>
          <th>MFA</th>
          <th>Registered</th>
          <th>Actions</th>
        </tr>
      </thead>
      <tbody>
        {users.map((user) => {
          const suspended = user.is_active === false;
          return (
            <tr key={user.id} className={suspended ? 'row-suspended' : undefined}>
              <td>
                <button type="button" className="link-btn" onClick={() => onOpen(user.id)}>
                  {user.email}
                </button>
              </td>
              <td>
                {suspended ? (
                  <Badge variant="danger">suspended</Badge>
                ) : (
                  <Badge variant="success">active</Badge>
                )}
              </td>
              <td className="role-pills">
                {user.can_drive && <span className="role-mini-pill driver">Driver</span>}
                {user.can_coach && <span className="role-mini-pill coach">Coach</span>}
                {user.is_admin && <span className="role-mini-pill admin">Admin</span>}
              </td>
              <td>{user.mfa_enabled ? '✓' : '—'}</td>
              <td>{user.registered_at ? new Date(user.registered_at).toLocaleDateString() : ''}</td>
              <td>
                <button
                  type="button"
                  className="btn btn-secondary btn-sm"
                  onClick={() => onOpen(user.id)}
                >
                  View
                </button>
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
