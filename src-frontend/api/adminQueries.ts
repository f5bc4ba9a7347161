// The administrators' reads and the account changes, as queries and mutations.
import { useMutation, useQuery } from '@tanstack/react-query';
import {
  adminApi,
  type AdminUserChanges,
  type ListUsersOptions,
  type UsageRecord,
} from './adminApi';
import { invalidatedBy, screenRead, useInvalidate } from './invalidation';
import { listOrEmpty } from './listReply';
import { screenKeys } from './queryKeys';

export const useAdminStats = () =>
  useQuery({
    queryKey: screenKeys.adminStats(),
    queryFn: () => adminApi.getStats(),
    ...screenRead,
  });

export const useAdminUsage = () =>
  useQuery({
    queryKey: screenKeys.adminUsage(),
    queryFn: () => adminApi.getUsageRaw().then(listOrEmpty<UsageRecord>),
    ...screenRead,
  });

export const useAdminUsers = (options: ListUsersOptions) =>
  useQuery({
    queryKey: screenKeys.adminUsers(options),
    queryFn: () =>
      adminApi.listUsers(options).catch((failure: unknown) => {
        console.error('[AdminUsersTab] ', failure);
        throw failure;
      }),
    ...screenRead,
  });

export const useAdminUser = (id: string) =>
  useQuery({
    queryKey: screenKeys.adminUser(id),
    queryFn: () => adminApi.getUser(id),
    ...screenRead,
  });

/** Asked for only once the history is opened. */
export const useAdminUsageHistory = (id: string, enabled: boolean) =>
  useQuery({
    queryKey: screenKeys.adminUsageHistory(id),
    queryFn: () => adminApi.getUserUsageHistory(id).then(listOrEmpty<UsageRecord>),
    enabled,
    ...screenRead,
  });

export type AdminAction =
  | { update: AdminUserChanges }
  | 'suspend'
  | 'reactivate'
  | 'resetMfa'
  | 'resendConfirmation'
  | 'delete';

function sendAdminAction(id: string, action: AdminAction): Promise<unknown> {
  if (typeof action === 'object') return adminApi.updateUser(id, action.update);
  if (action === 'suspend') return adminApi.suspendUser(id);
  if (action === 'reactivate') return adminApi.reactivateUser(id);
  if (action === 'resetMfa') return adminApi.resetMfa(id);
  if (action === 'resendConfirmation') return adminApi.resendConfirmation(id);
  return adminApi.deleteUser(id);
}

/** One account change; a success reloads what shows the user (a deleted one is not asked for). */
export function useAdminChange(userId: string) {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: (action: AdminAction) => sendAdminAction(userId, action),
    onSuccess: (_reply, action) => {
      const keys = invalidatedBy.adminChange(userId);
      // A deleted user's detail closes at once; only the lists load again.
      if (action === 'delete') void invalidate(keys.slice(1));
      else return invalidate(keys);
    },
  });
}
