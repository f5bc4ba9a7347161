import { useState } from 'react';
import {
  useAdminChange,
  useAdminUsageHistory,
  useAdminUser,
  type AdminAction,
} from '../../api/adminQueries';
import { Badge } from '../../components/Badge';
import { Spinner } from '../../components/Spinner';
import { localDate } from './AdminUsageTab';
import { failureText } from '../../client/failureText';

export interface AdminUserDetailProps {
  userId: string;
  onClose: () => void;
}

type View = 'profile' | 'usage';
type RoleFlag = 'can_drive' | 'can_coach' | 'is_admin';

const ROLES: Array<{ flag: RoleFlag; on: string; off: string; onStyle: string; label: string }> = [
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

const localDateTime = (text: string | undefined) => (text ? new Date(text).toLocaleString() : '');

/** One user's account, roles, counts, relationships and usage, with the account actions. */
export function AdminUserDetail({ userId, onClose }: AdminUserDetailProps) {
  const userQuery = useAdminUser(userId);
  const user = userQuery.data ?? null;
  const loading = userQuery.isFetching;
  const error = userQuery.error
    ? failureText(userQuery.error, { fallback: 'Failed to load user' })
    : '';
  const [view, setView] = useState<View>('profile');
  const historyQuery = useAdminUsageHistory(userId, view === 'usage');
  // A failed history shows as none.
  const history = historyQuery.data ?? [];
  const historyLoading = historyQuery.isFetching;
  const [busy, setBusy] = useState('');
  const change = useAdminChange(userId);

  const showUsage = () => {
    if (view === 'usage') void historyQuery.refetch();
    setView('usage');
  };

  // Runs one account change; `after` is what follows its success (besides the reloads).
  const runAction = async (label: string, action: AdminAction, after?: () => void) => {
    setBusy(label);
    try {
      await change.mutateAsync(action);
      after?.();
    } catch (failure) {
      window.alert(failureText(failure, { fallback: `${label} failed` }));
    } finally {
      setBusy('');
    }
  };

  const toggleRole = (role: (typeof ROLES)[number]) => {
    if (!user) return;
    const value = Boolean(user[role.flag]);
    if (role.flag === 'is_admin' && !window.confirm(`${value ? 'Remove' : 'Grant'} admin access?`))
      return;
    void runAction(`Toggle ${role.label}`, { update: { [role.flag]: !value } });
  };

  const confirmThen = (question: string, label: string, action: AdminAction) => {
    if (!window.confirm(question)) return;
    void runAction(label, action);
  };

  // A deleted user cannot be loaded again: the dialog closes and the list reloads.
  const deleteUser = () => {
    if (!user) return;
    if (!window.confirm(`Permanently delete user ${user.email}? This cannot be undone.`)) return;
    if (!window.confirm('Are you absolutely sure? All user data will be removed.')) return;
    void runAction('Delete', 'delete', onClose);
  };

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

  const body = () => {
    if (loading) return <Spinner />;
    if (error || !user) return <div className="alert alert-error">{error}</div>;
    const suspended = user.is_active === false;
    const relationships = user.coach_relationships ?? [];
    return (
      <>
        <div className="admin-user-banner">
          <div className="admin-user-email">{user.email}</div>
          <div className="admin-user-badges">
            {suspended ? (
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
        <div className="admin-detail-tabs">
          <button
            type="button"
            className={view === 'profile' ? 'active' : undefined}
            onClick={() => setView('profile')}
          >
            Profile &amp; Actions
          </button>
          <button
            type="button"
            className={view === 'usage' ? 'active' : undefined}
            onClick={showUsage}
          >
            Usage History
          </button>
        </div>
        <div className="admin-detail-section">
          {view === 'profile' ? (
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
                    onClick={() => toggleRole(role)}
                  >
                    {user[role.flag] ? role.on : role.off}
                  </button>
                ))}
              </div>
              <h4>Account Actions</h4>
              <div className="admin-action-group">
                {!suspended &&
                  actionButton('⏸ Suspend Account', 'btn-warning', 'Suspend', () =>
                    confirmThen(
                      'Suspend this user? They will be blocked from logging in.',
                      'Suspend',
                      'suspend',
                    ),
                  )}
                {suspended &&
                  actionButton(
                    '▶ Reactivate Account',
                    'btn-success',
                    'Reactivate',
                    () => void runAction('Reactivate', 'reactivate'),
                  )}
                {user.mfa_enabled &&
                  actionButton('🔓 Reset MFA', 'btn-secondary', 'Reset MFA', () =>
                    confirmThen(
                      'Reset MFA for this user? They will need to set it up again.',
                      'Reset MFA',
                      'resetMfa',
                    ),
                  )}
                {!user.email_confirmed &&
                  actionButton(
                    '📧 Resend Confirmation',
                    'btn-secondary',
                    'Resend confirmation',
                    () => void runAction('Resend confirmation', 'resendConfirmation'),
                  )}
                {actionButton('🗑 Delete User', 'btn-danger', 'Delete', deleteUser)}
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
                            <Badge variant={r.role === 'coach' ? 'info' : 'neutral'}>
                              {r.role}
                            </Badge>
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
          ) : historyLoading ? (
            <Spinner />
          ) : history.length === 0 ? (
            <p className="text-muted">No usage history.</p>
          ) : (
            <table className="data-table compact">
              <thead>
                <tr>
                  <th>Period Start</th>
                  <th>Period End</th>
                  <th>Analyses</th>
                  <th>Sessions</th>
                  <th>Updated</th>
                </tr>
              </thead>
              <tbody>
                {history.map((h) => (
                  <tr key={h.id}>
                    <td>{localDate(h.period_start)}</td>
                    <td>{localDate(h.period_end)}</td>
                    <td>{h.llm_analyses_count}</td>
                    <td>{h.sessions_count}</td>
                    <td>{localDateTime(h.updated_at)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </div>
      </>
    );
  };

  return (
    <div className="modal-overlay" onClick={onClose}>
      <div className="modal-content admin-user-modal" onClick={(e) => e.stopPropagation()}>
        <div className="modal-header">
          <h3>User Detail</h3>
          <button type="button" className="modal-close" onClick={onClose}>
            ×
          </button>
        </div>
        <div className="modal-body">{body()}</div>
      </div>
    </div>
  );
}
