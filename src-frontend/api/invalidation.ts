// The one place that says which cached reads a change makes stale. Reads on screen load again at
// once, in the order given; the others load when next shown.
import { useQueryClient, type QueryClient, type QueryKey } from '@tanstack/react-query';
import { invalidationPrefixes, screenKeys } from './queryKeys';

/**
 * How a screen reads: afresh each time it is shown, one try (as its failure texts expect), and not
 * kept once the screen is gone.
 */
export const screenRead = { retry: false, staleTime: 0, gcTime: 0 } as const;

export const invalidatedBy = {
  upload: (): QueryKey[] => [['sessions'], ['sessionIds'], ['driverSessions']],
  sessionDeleted: (): QueryKey[] => [['sessions'], ['sessionIds'], ['driverSessions']],
  reprocess: (sessionId: string | undefined): QueryKey[] => [
    ...invalidationPrefixes(sessionId),
    ['sessions'],
    ['allLaps', sessionId],
  ],
  /** A coach took a driver on: the coach's drivers and the driver's coaches. */
  coachAssignment: (): QueryKey[] => [screenKeys.myDrivers(), screenKeys.myCoaches()],
  /** A driver invited, revoked or re-levelled a coach. */
  coachAccess: (): QueryKey[] => [screenKeys.myCoaches(), screenKeys.pendingInvites()],
  /** The user first (the open detail), then the lists and counts that show it. */
  adminChange: (userId: string): QueryKey[] => [
    screenKeys.adminUser(userId),
    ['admin', 'users'],
    screenKeys.adminStats(),
    screenKeys.adminUsage(),
    screenKeys.adminUsageHistory(userId),
  ],
};

/** Marks stale what a change altered, all at once: the reads on screen load again side by side. */
export function invalidateTogether(client: QueryClient, keys: QueryKey[]) {
  for (const queryKey of keys) void client.invalidateQueries({ queryKey });
}

/** Marks stale what a change altered; resolves once the reads on screen have loaded again. */
export function useInvalidate() {
  const client = useQueryClient();
  return async (keys: QueryKey[]) => {
    for (const queryKey of keys) await client.invalidateQueries({ queryKey });
  };
}
