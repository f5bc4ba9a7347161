// Platform statistics, user administration and usage, for administrators.
import { apiRequest } from '../client/apiClient';
import { apiPath } from '../client/paths';

export interface AdminStats {
  total_users: number;
  active_users: number;
  suspended_users: number;
  total_sessions: number;
  total_analyses_this_period: number;
  email_confirmed_users: number;
  mfa_enabled_users: number;
}

export interface AdminCoachRelationship {
  id: string;
  role: string;
  other_email: string;
  status: string;
  access_level: string;
}

export interface AdminUser {
  id: string;
  email: string;
  is_active?: boolean;
  is_admin: boolean;
  can_coach: boolean;
  can_drive: boolean;
  email_confirmed?: boolean;
  mfa_enabled: boolean;
  registered_at: string;
  total_sessions: number;
  usage?: { sessions_count: number; llm_analyses_count: number };
  coach_relationships?: AdminCoachRelationship[];
}

export interface AdminUserList {
  users: AdminUser[];
  total: number;
  page: number;
  limit: number;
  pages?: number;
}

export interface UsageRecord {
  id?: string;
  user_id?: string;
  email?: string;
  period_start?: string;
  period_end?: string;
  sessions_count: number;
  llm_analyses_count: number;
  updated_at?: string;
}

export interface ListUsersOptions {
  page?: number;
  limit?: number;
  search?: string;
  is_active?: boolean;
}

export type AdminUserChanges = Partial<Pick<AdminUser, 'is_admin' | 'can_coach' | 'can_drive'>>;

function usersQuery({ page, limit, search, is_active }: ListUsersOptions): string {
  const query = new URLSearchParams();
  if (page) query.set('page', String(page));
  if (limit) query.set('limit', String(limit));
  if (search) query.set('search', search);
  if (is_active !== undefined) query.set('is_active', is_active ? 'true' : 'false');
  const text = query.toString();
  return text === '' ? '' : `?${text}`;
}

const userPost = (id: string, action: string) =>
  apiRequest(`${apiPath`/admin/users/${id}`}/${action}`, { method: 'POST' });

export const adminApi = {
  getStats: () => apiRequest<AdminStats>('/admin/stats'),
  listUsers: async (options: ListUsersOptions = {}): Promise<AdminUserList> => {
    const reply = await apiRequest<unknown>(`/admin/users${usersQuery(options)}`);
    if (Array.isArray(reply)) {
      const users = reply as AdminUser[];
      return { users, total: users.length, page: 1, limit: users.length, pages: 1 };
    }
    return reply as AdminUserList;
  },
  getUser: (id: string) => apiRequest<AdminUser>(apiPath`/admin/users/${id}`),
  updateUser: (id: string, changes: AdminUserChanges) =>
    apiRequest(apiPath`/admin/users/${id}`, { method: 'PATCH', body: changes }),
  suspendUser: (id: string) => userPost(id, 'suspend'),
  reactivateUser: (id: string) => userPost(id, 'reactivate'),
  resetMfa: (id: string) => userPost(id, 'reset-mfa'),
  resendConfirmation: (id: string) => userPost(id, 'resend-confirmation'),
  deleteUser: (id: string) => apiRequest(apiPath`/admin/users/${id}`, { method: 'DELETE' }),
  getUsageRaw: () => apiRequest<UsageRecord[]>('/admin/usage'),
  getUserUsageHistory: (id: string) =>
    apiRequest<UsageRecord[]>(apiPath`/admin/users/${id}/usage-history`),
};
