// Driver-coach relationships as queries, and the changes to them as mutations.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { coachesApi, type AccessLevel, type CoachAccess, type CoachInvitation } from './coachesApi';
import { invalidatedBy, screenRead, useInvalidate } from './invalidation';
import { screenKeys } from './queryKeys';
import { sessionsApi } from './sessionsApi';
import type { ListOptions } from './sessionQueries';
import type { SessionList } from './sessionTypes';

export const usePendingInvites = (enabled = true) =>
  useQuery({
    queryKey: screenKeys.pendingInvites(),
    queryFn: () => coachesApi.listPendingInvites(),
    enabled,
    ...screenRead,
  });

export const useMyDrivers = () =>
  useQuery({
    queryKey: screenKeys.myDrivers(),
    queryFn: () => coachesApi.listMyDrivers(),
    ...screenRead,
  });

export const useMyCoaches = (enabled = true) =>
  useQuery({
    queryKey: screenKeys.myCoaches(),
    queryFn: () => coachesApi.listMyCoaches(),
    enabled,
    ...screenRead,
  });

function useDropInvite() {
  const client = useQueryClient();
  return (id: string) =>
    client.setQueryData<CoachAccess[]>(screenKeys.pendingInvites(), (list) =>
      list?.filter((invite) => invite.id !== id),
    );
}

/** A coach takes a driver on: the invitation goes, the drivers load again. */
export function useAcceptInvite() {
  const invalidate = useInvalidate();
  const dropInvite = useDropInvite();
  return useMutation({
    mutationFn: (id: string) => coachesApi.acceptInvite(id),
    onSuccess: (_reply, id) => {
      dropInvite(id);
      return invalidate(invalidatedBy.coachAssignment());
    },
  });
}

export function useDeclineInvite() {
  const dropInvite = useDropInvite();
  return useMutation({
    mutationFn: (id: string) => coachesApi.declineInvite(id),
    onSuccess: (_reply, id) => dropInvite(id),
  });
}

/** Gives a coach's own session to a driver; the shown list learns it without asking again. */
export function useAllocateSession(listOptions: ListOptions) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ sessionId, driverUserId }: { sessionId: string; driverUserId: string }) =>
      coachesApi.allocateSession(sessionId, driverUserId),
    onSuccess: (_reply, { sessionId, driverUserId }) =>
      client.setQueryData<SessionList>(screenKeys.sessions(listOptions), (reply) =>
        reply
          ? {
              ...reply,
              sessions: reply.sessions?.map((s) =>
                s.id === sessionId ? { ...s, allocated_driver_id: driverUserId } : s,
              ),
            }
          : reply,
      ),
  });
}

/** A driver's invitation to a coach; the coaches load again without being waited for. */
export function useInviteCoach() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: (invitation: CoachInvitation) => coachesApi.inviteCoach(invitation),
    onSuccess: () => void invalidate(invalidatedBy.coachAccess()),
  });
}

export function useChangeAccessLevel() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: ({ id, level }: { id: string; level: AccessLevel }) =>
      coachesApi.updateAccessLevel(id, level),
    onSuccess: () => invalidate(invalidatedBy.coachAccess()),
  });
}

export function useRevokeCoach() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: (id: string) => coachesApi.revokeCoachAccess(id),
    onSuccess: () => invalidate(invalidatedBy.coachAccess()),
  });
}

export const useSetDefaultCoach = () =>
  useMutation({ mutationFn: (coachUserId: string) => coachesApi.setDefaultCoach(coachUserId) });

/** Gives one of the user's sessions to a coach. */
export const useAssignCoach = (sessionId: string) =>
  useMutation({
    mutationFn: (coachUserId: string) => sessionsApi.assignCoach(sessionId, coachUserId),
  });
