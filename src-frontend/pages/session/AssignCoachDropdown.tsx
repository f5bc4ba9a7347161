import clsx from 'clsx';
import { useState } from 'react';
import { failureText } from '../../client/failureText';
import type { CoachAccess } from '../../api/coachesApi';
import { useAssignCoach, useMyCoaches } from '../../api/coachingQueries';

export interface AssignCoachDropdownProps {
  sessionId: string;
  /** The session's coach (a user id); the session record carries none yet. */
  currentCoachId?: string;
}

export function AssignCoachDropdown({ sessionId, currentCoachId }: AssignCoachDropdownProps) {
  const [open, setOpen] = useState(false);
  // Asked each time the list opens; none on a failure.
  const myCoaches = useMyCoaches(open);
  const coaches = myCoaches.isError
    ? []
    : (myCoaches.data ?? []).filter((c) => c.status === 'active');
  const assignment = useAssignCoach(sessionId);
  const assigning = assignment.isPending;

  const toggle = () => setOpen(!open);
  const assign = async (coach: CoachAccess) => {
    try {
      await assignment.mutateAsync(coach.coach_user_id);
      setOpen(false);
    } catch (error) {
      window.alert(
        failureText(error, {
          fallback: 'Failed to assign coach',
          denied: 'assign a coach to this session',
        }),
      );
    }
  };
  return (
    <div className="coach-assign">
      <button type="button" className="btn btn-secondary btn-sm" onClick={toggle}>
        {currentCoachId ? 'Change Coach' : 'Assign Coach'}
      </button>
      {open && (
        <div className="dropdown">
          {coaches.length === 0 ? (
            <div className="dropdown-empty">No active coaches</div>
          ) : (
            coaches.map((coach) => (
              <button
                type="button"
                key={coach.coach_user_id}
                className={clsx(
                  'dropdown-item',
                  coach.coach_user_id === currentCoachId && 'active',
                )}
                disabled={assigning}
                onClick={() => void assign(coach)}
              >
                {coach.coach_email || coach.coach_user_id}
              </button>
            ))
          )}
        </div>
      )}
    </div>
  );
}
