import type { AdminUser } from '../../api/adminApi';
import { Badge } from '../../components/Badge';
import { Spinner } from '../../components/Spinner';
import type { Role, UserActions } from './useUserDetail';

const ROLES: Role[] = [
  {
    flag: 'can_drive',
    on: '✓ Can Drive',
    off: '✗ Cannot Drive',
    onStyle: 'btn-primary',
    label: 'driver',
  },
  {
    flag: 'can_coach',
    on: '✓ Can Coach',
    off: '✗ Cannot Coach',
    onStyle: 'btn-primary',
    label: 'coach',
  },
  { flag: 'is_admin', on: '✓ Admin', off: '✗ Not Admin', onStyle: 'btn-danger', label: 'admin' },
];

/** The account's counts, roles, actions and coach relationships. */
export function UserProfile({ user, actions }: { user: AdminUser; actions: UserActions }) {
  const { busy } = actions;
  const suspended = user.is_active === false;
  const relationships = user.coach_relationships ?? [];
  const actionButton = (text: string, style: string, label: string, onClick: () => void) => (
    <button
      type="button"
      className={`btn btn-sm ${style}`}
      disabled={busy !== ''}
      onClick={onClick}
    >
      {busy === label ? <Spinner size="sm" /> : text}
    </button>
  );
  return (
    <>
      <div className="admin-kv-list">
        <div className="admin-kv">
          <span>Total sessions</span>
          <strong>{user.total_sessions}</strong>
        </div>
        <div className="admin-kv">
          <span>Analyses (period)</span>
          <strong>{user.usage?.llm_analyses_count ?? 0}</strong>
        </div>
        <div className="admin-kv">
          <span>Sessions (period)</span>
          <strong>{user.usage?.sessions_count ?? 0}</strong>
        </div>
      </div>
      <h4>Roles</h4>
      <div className="admin-action-group">
        {ROLES.map((role) => (
          <button
            key={role.flag}
            type="button"
            className={`btn btn-sm ${user[role.flag] ? role.onStyle : 'btn-secondary'}`}
            disabled={busy !== ''}
            onClick={() => actions.toggleRole(role)}
          >
            {user[role.flag] ? role.on : role.off}
          </button>
        ))}
      </div>
      <h4>Account Actions</h4>
      <div className="admin-action-group">
        {!suspended && actionButton('⏸ Suspend Account', 'btn-warning', 'Suspend', actions.suspend)}
        {suspended &&
          actionButton('▶ Reactivate Account', 'btn-success', 'Reactivate', actions.reactivate)}
        {user.mfa_enabled &&
          actionButton('🔓 Reset MFA', 'btn-secondary', 'Reset MFA', actions.resetMfa)}
        {!user.email_confirmed &&
          actionButton(
            '📧 Resend Confirmation',
            'btn-secondary',
            'Resend confirmation',
            actions.resendConfirmation,
          )}
        {actionButton('🗑 Delete User', 'btn-danger', 'Delete', actions.deleteUser)}
      </div>
      {relationships.length > 0 && (
        <>
          <h4>Coach Relationships</h4>
          <table className="data-table compact">
            <thead>
              <tr>
                <th>Role</th>
                <th>Other User</th>
                <th>Status</th>
                <th>Access</th>
              </tr>
            </thead>
            <tbody>
              {relationships.map((r) => (
                <tr key={r.id}>
                  <td>
                    <Badge variant={r.role === 'coach' ? 'info' : 'neutral'}>{r.role}</Badge>
                  </td>
                  <td>{r.other_email}</td>
                  <td>
                    <Badge variant={r.status === 'active' ? 'success' : 'neutral'}>
                      {r.status}
                    </Badge>
                  </td>
                  <td>{r.access_level}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
    </>
  );
}
