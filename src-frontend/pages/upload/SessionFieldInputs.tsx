// The new session's name, circuit, car and date, each one required.
import type { CircuitSummary } from '../../api/circuitsApi';
import { Field, SelectField } from '../../components/FormField';
import type { FieldValues } from './useUploadForm';

interface Props {
  fields: FieldValues;
  setField(field: keyof FieldValues, value: string): void;
  circuits: CircuitSummary[];
  circuitsLoading: boolean;
}

export function SessionFieldInputs({ fields, setField, circuits, circuitsLoading }: Props) {
  return (
    <>
      <div className="form-row">
        <Field
          id="name"
          name="name"
          label="Session Name"
          type="text"
          required
          placeholder="e.g. Qualifying Run 1"
          value={fields.name}
          onValue={(value) => setField('name', value)}
        />
        <SelectField
          id="circuit"
          name="circuit"
          label="Circuit"
          required
          disabled={circuitsLoading}
          value={fields.circuitId}
          onValue={(value) => setField('circuitId', value)}
        >
          <option value="">{circuitsLoading ? 'Loading circuits...' : 'Select a circuit'}</option>
          {circuits.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </SelectField>
      </div>
      <div className="form-row">
        <Field
          id="car"
          name="car"
          label="Car"
          type="text"
          required
          placeholder="e.g. Mazda MX-5 Mk3"
          value={fields.car}
          onValue={(value) => setField('car', value)}
        />
        <Field
          id="date"
          name="date"
          label="Date"
          type="date"
          required
          value={fields.date}
          onValue={(value) => setField('date', value)}
        />
      </div>
    </>
  );
}
