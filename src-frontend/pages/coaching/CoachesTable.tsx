import type { AccessLevel, CoachAccess } from '../../api/coachesApi';
import { Badge, type BadgeVariant } from '../../components/Badge';
import { LEVELS } from './accessLevels';

const STATUS_VARIANT: Record<string, BadgeVariant> = {
  pending: 'warning',
  active: 'success',
  revoked: 'danger',
};

interface Props {
  coaches: CoachAccess[];
  defaultCoachId: string | null | undefined;
  onMakeDefault(coachUserId: string): void;
  onChangeLevel(id: string, level: AccessLevel): void;
  onRevoke(id: string): void;
}

/** The driver's coaches; an active one may be made the default, re-levelled or revoked. */
export function CoachesTable({
  coaches,
  defaultCoachId,
  onMakeDefault,
  onChangeLevel,
  onRevoke,
}: Props) {
  return (
    <table className="data-table">
      <thead>
        <tr>
          <th>Coach</th>
          <th>Status</th>
          <th>Access Level</th>
          <th>Default</th>
          <th>Actions</th>
        </tr>
      </thead>
      <tbody>
        {coaches.map((coach) => {
          const active = coach.status === 'active';
          const isDefault = coach.coach_user_id === defaultCoachId;
          return (
            <tr key={coach.id}>
              <td>{coach.coach_email || coach.coach_user_id}</td>
              <td>
                <Badge variant={STATUS_VARIANT[coach.status] ?? 'neutral'}>{coach.status}</Badge>
              </td>
              <td>{coach.access_level}</td>
              <td>
                {active && (
                  <button
                    type="button"
                    className={`btn btn-sm ${isDefault ? 'btn-primary' : 'btn-secondary'}`}
                    onClick={() => onMakeDefault(coach.coach_user_id)}
                  >
                    {isDefault ? 'Default' : 'Set Default'}
                  </button>
                )}
              </td>
              <td>
                {active && (
                  <>
                    <select
                      className="inline-select"
                      value={coach.access_level}
                      onChange={(e) => onChangeLevel(coach.id, e.target.value as AccessLevel)}
                    >
                      {LEVELS.map((l) => (
                        <option key={l.value} value={l.value}>
                          {l.short}
                        </option>
                      ))}
                    </select>{' '}
                    <button
                      type="button"
                      className="btn btn-danger btn-sm"
                      onClick={() => onRevoke(coach.id)}
                    >
                      Revoke
                    </button>
                  </>
                )}
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
