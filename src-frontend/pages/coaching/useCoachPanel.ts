// The coach panel's state: the invitations, the drivers and their sessions, the coach's own
// sessions and the allocation of one of them to a driver.
import { useState } from 'react';
import type { CoachAccess } from '../../api/coachesApi';
import {
  useAcceptInvite,
  useAllocateSession,
  useDeclineInvite,
  useMyDrivers,
  usePendingInvites,
} from '../../api/coachingQueries';
import { useDriverSessions, useSessionList } from '../../api/sessionListQueries';
import type { TelemetrySession } from '../../api/sessionTypes';
import { failureText } from '../../client/failureText';

const OWN_SESSIONS = { limit: 100 };

export type DriverSession = Pick<
  TelemetrySession,
  'id' | 'name' | 'track_name' | 'date' | 'status'
>;

export function useCoachPanel() {
  const pending = usePendingInvites();
  const active = useMyDrivers();
  const own = useSessionList(OWN_SESSIONS);
  const [selected, setSelected] = useState<string | null>(null);
  const driverSessions = useDriverSessions(selected);
  const [allocating, setAllocating] = useState<TelemetrySession | null>(null);
  const [chosenDriver, setChosenDriver] = useState('');
  const [allocateError, setAllocateError] = useState('');
  const acceptInvite = useAcceptInvite();
  const declineInvite = useDeclineInvite();
  const allocation = useAllocateSession(OWN_SESSIONS);

  const accept = async (invite: CoachAccess) => {
    try {
      await acceptInvite.mutateAsync(invite.id);
    } catch (failure) {
      window.alert(failureText(failure, { fallback: 'Failed to accept invite' }));
    }
  };

  const decline = async (invite: CoachAccess) => {
    try {
      await declineInvite.mutateAsync(invite.id);
    } catch (failure) {
      window.alert(failureText(failure, { fallback: 'Failed to decline invite' }));
    }
  };

  const openAllocation = (session: TelemetrySession) => {
    setAllocating(session);
    setChosenDriver(session.allocated_driver_id ?? '');
    setAllocateError('');
  };
  const closeAllocation = () => {
    setAllocating(null);
    setAllocateError('');
  };

  const allocate = async () => {
    if (!allocating || !chosenDriver) return;
    setAllocateError('');
    try {
      await allocation.mutateAsync({ sessionId: allocating.id, driverUserId: chosenDriver });
      setAllocating(null);
      setChosenDriver('');
    } catch (failure) {
      setAllocateError(failureText(failure, { fallback: 'Failed to allocate session' }));
    }
  };

  return {
    // The page shows as soon as one list has failed, the other still on its way.
    loading: (pending.isLoading || active.isLoading) && !pending.isError && !active.isError,
    invites: pending.data ?? [],
    drivers: active.data ?? [],
    accept,
    decline,
    selected,
    setSelected,
    driverSessions: (driverSessions.data ?? []) as DriverSession[],
    driverSessionsLoading: driverSessions.isLoading,
    ownSessions: own.data?.sessions ?? [],
    ownLoading: own.isLoading,
    allocation: {
      session: allocating,
      chosenDriver,
      setChosenDriver,
      error: allocateError,
      busy: allocation.isPending,
      open: openAllocation,
      close: closeAllocation,
      allocate,
    },
  };
}

export type CoachPanel = ReturnType<typeof useCoachPanel>;
export type Allocation = CoachPanel['allocation'];
