// Driver-coach relationships: invitations, access levels, the default coach and the
// allocation of a coach's own sessions to a driver.
import { apiRequest } from '../client/apiClient';
import { apiPath } from '../client/paths';
import { listOrEmpty } from './listReply';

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

async function myDriversWithStatus(status: CoachAccessStatus): Promise<CoachAccess[]> {
  const reply = await apiRequest<unknown>('/coaches/my-drivers');
  if (!Array.isArray(reply)) throw new Error('The list of drivers is not a list');
  return (reply as CoachAccess[]).filter((relationship) => relationship.status === status);
}

export const coachesApi = {
  inviteCoach: (invitation: CoachInvitation) =>
    apiRequest('/coaches/invite', { method: 'POST', body: invitation }),
  listMyCoaches: () => apiRequest<unknown>('/coaches/my-coaches').then(listOrEmpty<CoachAccess>),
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
};
