// One user's detail: the account and its usage history as queries, the account changes as one
// mutation, each asked to be confirmed where it cannot be taken back lightly.
import { useState } from 'react';
import {
  useAdminChange,
  useAdminUsageHistory,
  useAdminUser,
  type AdminAction,
} from '../../api/adminQueries';
import { failureText } from '../../client/failureText';

export type View = 'profile' | 'usage';
export type RoleFlag = 'can_drive' | 'can_coach' | 'is_admin';

export interface Role {
  flag: RoleFlag;
  on: string;
  off: string;
  onStyle: string;
  label: string;
}

export function useUserDetail(userId: string, onClose: () => void) {
  const userQuery = useAdminUser(userId);
  const user = userQuery.data ?? null;
  const [view, setView] = useState<View>('profile');
  const historyQuery = useAdminUsageHistory(userId, view === 'usage');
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

  const toggleRole = (role: Role) => {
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

  return {
    user,
    loading: userQuery.isFetching,
    error: userQuery.error ? failureText(userQuery.error, { fallback: 'Failed to load user' }) : '',
    view,
    showProfile: () => setView('profile'),
    showUsage,
    // A failed history shows as none.
    // A failed load shows no history, not the one an earlier load brought.
    history: historyQuery.isError ? [] : (historyQuery.data ?? []),
    historyLoading: historyQuery.isFetching,
    actions: {
      busy,
      toggleRole,
      suspend: () =>
        confirmThen(
          'Suspend this user? They will be blocked from logging in.',
          'Suspend',
          'suspend',
        ),
      reactivate: () => void runAction('Reactivate', 'reactivate'),
      resetMfa: () =>
        confirmThen(
          'Reset MFA for this user? They will need to set it up again.',
          'Reset MFA',
          'resetMfa',
        ),
      resendConfirmation: () => void runAction('Resend confirmation', 'resendConfirmation'),
      deleteUser,
    },
  };
}

export type UserActions = ReturnType<typeof useUserDetail>['actions'];
