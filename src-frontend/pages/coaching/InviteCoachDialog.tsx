import type { AccessLevel } from '../../api/coachesApi';
import { Field, SelectField } from '../../components/FormField';
import { Modal } from '../../components/Modal';
import { Spinner } from '../../components/Spinner';
import { LEVELS } from './accessLevels';
import type { Invitation } from './useCoachAccess';

/** A driver's invitation to a coach, by e-mail, at one level of access. */
export function InviteCoachDialog({ invitation }: { invitation: Invitation }) {
  return (
    <Modal isOpen={invitation.isOpen} onClose={invitation.close} title="Invite Coach">
      <form onSubmit={(e) => void invitation.send(e)}>
        <Field
          id="coachEmail"
          label="Coach Email"
          type="email"
          required
          placeholder="coach@example.com"
          value={invitation.email}
          onValue={invitation.setEmail}
        />
        <SelectField
          id="accessLevel"
          label="Access Level"
          value={invitation.level}
          onValue={(value) => invitation.setLevel(value as AccessLevel)}
        >
          {LEVELS.map((l) => (
            <option key={l.value} value={l.value}>
              {l.long}
            </option>
          ))}
        </SelectField>
        <button type="submit" className="btn btn-primary btn-full" disabled={invitation.sending}>
          {invitation.sending ? <Spinner size="sm" /> : 'Send Invite'}
        </button>
      </form>
    </Modal>
  );
}
