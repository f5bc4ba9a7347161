// The page's one scheme of cache keys: a resource name first, then what picks one of it, so that
// a prefix names every entry of a resource. The session page's idle prefetch builds its keys here
// too, so that a prefetched entry is found by the query that later asks for the same view.
import type { ListUsersOptions } from './adminApi';
import type { ListOptions } from './sessionQueries';

export type Lap = number | null | undefined;
export type Scope = string | null | undefined;

export const sessionKeys = {
  session: (id: string | undefined) => ['session', id] as const,
  lapTiming: (id: string | undefined, dataVersion?: number) =>
    dataVersion === undefined
      ? (['lapTiming', id] as const)
      : (['lapTiming', id, dataVersion] as const),
  sectorHierarchy: (id: string | undefined, dataVersion: number) =>
    ['sectorHierarchy', id, dataVersion] as const,
  aviTimes: (id: string | undefined, dataVersion?: number) =>
    dataVersion === undefined
      ? (['aviTimes', id] as const)
      : (['aviTimes', id, dataVersion] as const),
  analyses: (id: string | undefined) => ['analyses', id] as const,
  analysisResult: (id: string, resultId: string) => ['analysisResult', id, resultId] as const,
  channelData: (
    id: string | undefined,
    channels: string[],
    lap: Lap,
    sector: Scope,
    subSector: Scope,
    dataVersion: number,
  ) => ['channelData', id, channels, lap, sector, subSector, dataVersion] as const,
  benchmarkChannelData: (
    benchmarkSessionId: string | undefined,
    benchmarkLap: Lap,
    channels: string[],
    sector: Scope,
    subSector: Scope,
    dataVersion: number,
  ) =>
    [
      'benchmarkChannelData',
      benchmarkSessionId,
      benchmarkLap,
      channels,
      sector,
      subSector,
      dataVersion,
    ] as const,
  trackPath: (
    id: string | undefined,
    lap: Lap,
    sector: Scope,
    subSector: Scope,
    dataVersion: number,
  ) => ['trackPath', id, lap, sector, subSector, dataVersion] as const,
  trackPathRef: (
    benchmarkSessionId: string | undefined,
    benchmarkLap: Lap,
    sector: Scope,
    subSector: Scope,
    dataVersion: number,
  ) => ['trackPathRef', benchmarkSessionId, benchmarkLap, sector, subSector, dataVersion] as const,
  transitions: (id: string | undefined, dataVersion: number) =>
    ['transitions', id, dataVersion] as const,
  timingMetrics: (id: string | undefined, dataVersion: number) =>
    ['timingMetrics', id, dataVersion] as const,
};

/** The keys of the screens outside one session's page. */
export const screenKeys = {
  sessions: (options: ListOptions) => ['sessions', options] as const,
  /** The header keeps its list for the visit; a list screen and the upload form ask afresh,
   * each under its own key (the form tells a failure, the list shows none). */
  circuitIds: (reader: 'header' | 'list' | 'form') => ['circuitIds', reader] as const,
  sessionIds: () => ['sessionIds'] as const,
  allLaps: (sessionId: string) => ['allLaps', sessionId] as const,
  sessionChannels: (sessionId: string) => ['sessionChannels', sessionId] as const,
  driverSessions: (driverUserId: string | null) => ['driverSessions', driverUserId] as const,
  myCoaches: () => ['coaches', 'mine'] as const,
  pendingInvites: () => ['coaches', 'pending'] as const,
  myDrivers: () => ['coaches', 'drivers'] as const,
  adminStats: () => ['admin', 'stats'] as const,
  adminUsers: (options: ListUsersOptions) => ['admin', 'users', options] as const,
  adminUser: (id: string) => ['admin', 'user', id] as const,
  adminUsage: () => ['admin', 'usage'] as const,
  adminUsageHistory: (id: string) => ['admin', 'usageHistory', id] as const,
};

/** Key prefixes that a re-processing makes stale. */
export function invalidationPrefixes(sessionId: string | undefined): unknown[][] {
  return [
    ...['session', 'lapTiming', 'sectorHierarchy', 'aviTimes', 'channelData', 'trackPath'].map(
      (name) => [name, sessionId],
    ),
    ['transitions', sessionId],
    ['timingMetrics', sessionId],
    ['benchmarkChannelData'],
    ['trackPathRef'],
  ];
}
