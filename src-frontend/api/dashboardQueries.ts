// The dashboard's reads: the latest sessions and, for a coach, the waiting invitations.
import { useQuery } from '@tanstack/react-query';
import { coachesApi } from './coachesApi';
import { screenRead } from './invalidation';
import { screenKeys } from './queryKeys';
import { sessionsApi } from './sessionsApi';
import type { ListOptions } from './sessionQueries';

/** The sessions of one list request; none on a reply without a list. */
export const useSessionList = (options: ListOptions) =>
  useQuery({
    queryKey: screenKeys.sessions(options),
    queryFn: () => sessionsApi.list(options),
    ...screenRead,
  });

export const usePendingInvites = (enabled = true) =>
  useQuery({
    queryKey: screenKeys.pendingInvites(),
    queryFn: coachesApi.listPendingInvites,
    enabled,
    ...screenRead,
  });
