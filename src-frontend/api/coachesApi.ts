// Driver-coach relationships: invitations, access levels, the default coach and the
// allocation of a coach's own sessions to a driver.
import { apiRequest, isApiError } from '../client/apiClient';
import { apiPath } from '../client/paths';

export type CoachAccessStatus = 'pending' | 'active' | 'revoked';
export type AccessLevel = 'view' | 'annotate' | 'full';

export interface CoachAccess {
  id: string;
  coach_user_id: string;
  coach_email?: string;
  driver_user_id: string;
  driver_email?: string;
  status: CoachAccessStatus;
  access_level: AccessLevel;
}

export interface CoachInvitation {
  coach_email: string;
  access_level: AccessLevel;
}

/** A session as the coach pages read it from the service's session lists. */
export interface CoachSessionSummary {
  id: string;
  name?: string;
  track_name?: string;
  date?: string;
  status?: string;
  allocated_driver_id?: string | null;
}

export interface SessionListReply {
  sessions: CoachSessionSummary[];
  total?: number;
}

async function myDriversWithStatus(status: CoachAccessStatus): Promise<CoachAccess[]> {
  const reply = await apiRequest<unknown>('/coaches/my-drivers');
  if (!Array.isArray(reply)) throw new Error('The list of drivers is not a list');
  return (reply as CoachAccess[]).filter((relationship) => relationship.status === status);
}

export const coachesApi = {
  inviteCoach: (invitation: CoachInvitation) =>
    apiRequest('/coaches/invite', { method: 'POST', body: invitation }),
  listMyCoaches: () => apiRequest<CoachAccess[]>('/coaches/my-coaches'),
  revokeCoachAccess: (id: string) =>
    apiRequest(apiPath`/coaches/access/${id}`, { method: 'DELETE' }),
  updateAccessLevel: (id: string, access_level: AccessLevel) =>
    apiRequest(apiPath`/coaches/access/${id}`, { method: 'PATCH', body: { access_level } }),
  setDefaultCoach: (coach_user_id: string) =>
    apiRequest('/coaches/default', { method: 'PUT', body: { coach_user_id } }),
  listPendingInvites: () => myDriversWithStatus('pending'),
  acceptInvite: (id: string) => apiRequest(apiPath`/coaches/accept/${id}`, { method: 'POST' }),
  declineInvite: (id: string) => apiRequest(apiPath`/coaches/access/${id}`, { method: 'DELETE' }),
  listMyDrivers: () => myDriversWithStatus('active'),
  allocateSession: (sessionId: string, driver_user_id: string) =>
    apiRequest(apiPath`/coaches/sessions/${sessionId}/allocate`, {
      method: 'POST',
      body: { driver_user_id },
    }),

  /** The signed-in user's first `limit` sessions, in the service's order. */
  listOwnSessions: async (limit: number): Promise<SessionListReply> => {
    const reply = await apiRequest<unknown>(`/telemetry/sessions?limit=${limit}`);
    if (Array.isArray(reply))
      return { sessions: reply as CoachSessionSummary[], total: reply.length };
    return reply as SessionListReply;
  },
  /** A driver's sessions as the coach may see them; no access reads as no sessions. */
  listDriverSessions: async (driverUserId: string): Promise<SessionListReply> => {
    try {
      return await apiRequest<SessionListReply>(apiPath`/coach/drivers/${driverUserId}/sessions`);
    } catch (error) {
      if (isApiError(error) && (error.status === 403 || error.status === 404)) {
        return { sessions: [], total: 0 };
      }
      throw error;
    }
  },
};
