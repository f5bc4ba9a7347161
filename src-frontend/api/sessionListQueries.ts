// Lists of sessions and circuits, as the list screens read them.
import { useQuery } from '@tanstack/react-query';
import { circuitsApi } from './circuitsApi';
import { screenRead } from './invalidation';
import { screenKeys } from './queryKeys';
import { sessionsApi } from './sessionsApi';
import type { ListOptions } from './sessionQueries';

export const useSessionList = (options: ListOptions) =>
  useQuery({
    queryKey: screenKeys.sessions(options),
    queryFn: () => sessionsApi.list(options),
    ...screenRead,
  });

/** A driver's sessions as a coach sees them; none on a failure. */
export const useDriverSessions = (driverUserId: string | null) =>
  useQuery({
    queryKey: screenKeys.driverSessions(driverUserId),
    queryFn: () =>
      sessionsApi
        .listDriverSessions(driverUserId!)
        .then((reply) => reply.sessions ?? [])
        .catch(() => []),
    enabled: driverUserId !== null,
    ...screenRead,
  });

/** The circuit names for a list; none on a failure. */
export const useCircuitIds = () =>
  useQuery({
    queryKey: screenKeys.circuitIds('list'),
    queryFn: () =>
      circuitsApi
        .listIds()
        .then((list) => (Array.isArray(list) ? list : []))
        .catch(() => []),
    ...screenRead,
  });

/** The circuits a new session may be given; a failure is the form's to tell. */
export const useCircuitChoices = () =>
  useQuery({
    queryKey: screenKeys.circuitIds('form'),
    queryFn: () => circuitsApi.listIds().then((list) => (Array.isArray(list) ? list : [])),
    ...screenRead,
  });

/** The sessions to choose a benchmark from. */
export const useSessionIds = () =>
  useQuery({
    queryKey: screenKeys.sessionIds(),
    queryFn: () => sessionsApi.listIds().then((list) => (Array.isArray(list) ? list : [])),
    ...screenRead,
  });

/** A chosen session's laps, asked for once it is chosen. */
export const useAllLaps = (sessionId: string) =>
  useQuery({
    queryKey: screenKeys.allLaps(sessionId),
    queryFn: () => sessionsApi.getAllLaps(sessionId),
    enabled: sessionId !== '',
    ...screenRead,
  });

/** A chosen session's channel keys; none on a failure. */
export const useSessionChannels = (sessionId: string) =>
  useQuery({
    queryKey: screenKeys.sessionChannels(sessionId),
    queryFn: () => sessionsApi.getChannels(sessionId).catch(() => []),
    enabled: sessionId !== '',
    ...screenRead,
  });
