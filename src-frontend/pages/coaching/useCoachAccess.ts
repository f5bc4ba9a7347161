// A driver's coaches and what the driver does with them: invite, re-level, make the default,
// revoke. A failed default or revocation is told in an alert; a failed load or invitation above
// the table, where it stays while the page is shown. A failed re-level is not told: the select
// goes on showing the stored level.
import { useState, type FormEvent } from 'react';
import type { AccessLevel } from '../../api/coachesApi';
import {
  useChangeAccessLevel,
  useInviteCoach,
  useMyCoaches,
  useRevokeCoach,
  useSetDefaultCoach,
} from '../../api/coachingQueries';
import { useAuthStore } from '../../client/authStore';
import { failureText } from '../../client/failureText';

export function useCoachAccess() {
  const setUser = useAuthStore((s) => s.setUser);
  const coachesQuery = useMyCoaches();
  const [error, setError] = useState('');
  // The last load failure whose text is shown: a new one replaces the text, a success does not.
  const [loadFailure, setLoadFailure] = useState<unknown>(null);
  if (coachesQuery.error && coachesQuery.error !== loadFailure) {
    setLoadFailure(coachesQuery.error);
    setError(failureText(coachesQuery.error, { fallback: 'Failed to load coaches' }));
  }
  const [inviteOpen, setInviteOpen] = useState(false);
  const [email, setEmail] = useState('');
  const [level, setLevel] = useState<AccessLevel>('view');
  const inviteCoach = useInviteCoach();
  const levelChange = useChangeAccessLevel();
  const revocation = useRevokeCoach();
  const defaultCoach = useSetDefaultCoach();

  const invite = async (event: FormEvent) => {
    event.preventDefault();
    try {
      await inviteCoach.mutateAsync({ coach_email: email, access_level: level });
      setInviteOpen(false);
      setEmail('');
    } catch (failure) {
      setError(failureText(failure, { fallback: 'Failed to send invite' }));
    }
  };

  const changeLevel = async (id: string, value: AccessLevel) => {
    try {
      await levelChange.mutateAsync({ id, level: value });
    } catch (failure) {
      console.error('[MyCoachesPage] ', failure);
    }
  };

  const makeDefault = async (coachUserId: string) => {
    try {
      await defaultCoach.mutateAsync(coachUserId);
      const current = useAuthStore.getState().user;
      if (current) setUser({ ...current, default_coach_id: coachUserId });
    } catch (failure) {
      window.alert(failureText(failure, { fallback: 'Failed to set default coach' }));
    }
  };

  const revoke = async (id: string) => {
    if (!window.confirm("Revoke this coach's access?")) return;
    try {
      await revocation.mutateAsync(id);
    } catch (failure) {
      window.alert(failureText(failure, { fallback: 'Failed to revoke access' }));
    }
  };

  return {
    coaches: coachesQuery.data ?? [],
    loading: coachesQuery.isPending && !coachesQuery.isError,
    error,
    changeLevel,
    makeDefault,
    revoke,
    invitation: {
      isOpen: inviteOpen,
      open: () => setInviteOpen(true),
      close: () => setInviteOpen(false),
      email,
      setEmail,
      level,
      setLevel,
      sending: inviteCoach.isPending,
      send: invite,
    },
  };
}

export type Invitation = ReturnType<typeof useCoachAccess>['invitation'];
