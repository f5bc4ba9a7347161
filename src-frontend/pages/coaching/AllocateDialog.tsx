import type { CoachAccess } from '../../api/coachesApi';
import { SelectField } from '../../components/FormField';
import { Modal } from '../../components/Modal';
import { Spinner } from '../../components/Spinner';
import { driverName } from './coachParts';
import type { Allocation } from './useCoachPanel';

/** The choice of the driver that one of the coach's sessions goes to. */
export function AllocateDialog({
  allocation,
  drivers,
}: {
  allocation: Allocation;
  drivers: CoachAccess[];
}) {
  const { session, busy } = allocation;
  return (
    <Modal
      isOpen={session !== null}
      onClose={allocation.close}
      title={`Allocate: ${session?.name ?? ''}`}
    >
      <p className="text-muted">
        Choose a driver to allocate this session to. The driver will then be able to view the
        session&apos;s telemetry data and analysis.
      </p>
      {allocation.error && (
        <div className="alert alert-error" style={{ marginBottom: '1rem' }}>
          {allocation.error}
        </div>
      )}
      <SelectField
        id="allocate-driver"
        label="Driver"
        disabled={busy}
        value={allocation.chosenDriver}
        onValue={allocation.setChosenDriver}
      >
        <option value="">Select a driver…</option>
        {drivers.map((d) => (
          <option key={d.id} value={d.driver_user_id}>
            {driverName(d)}
          </option>
        ))}
      </SelectField>
      <div
        style={{ display: 'flex', justifyContent: 'flex-end', gap: '0.5rem', marginTop: '1rem' }}
      >
        <button
          type="button"
          className="btn btn-secondary"
          disabled={busy}
          onClick={allocation.close}
        >
          Cancel
        </button>
        <button
          type="button"
          className="btn btn-primary"
          disabled={busy || !allocation.chosenDriver}
          onClick={() => void allocation.allocate()}
        >
          {busy ? (
            <>
              <Spinner size="sm" /> Allocating…
            </>
          ) : (
            'Allocate'
          )}
        </button>
      </div>
    </Modal>
  );
}
