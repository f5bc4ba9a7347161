// The processing choices where a session is processed: the two pipelines and the smoothing.
import type { ComponentProps } from 'react';
import { SelectField } from '../../components/FormField';
import { SMOOTHING_CHOICES } from './smoothingChoices';

interface TogglesProps {
  smoothing: boolean;
  position: boolean;
  onSmoothing(on: boolean): void;
  onPosition(on: boolean): void;
  disabled?: boolean;
}

export function ProcessingToggles({
  smoothing,
  position,
  onSmoothing,
  onPosition,
  disabled,
}: TogglesProps) {
  return (
    <div className="processing-toggles">
      <label className="toggle-label">
        <input
          type="checkbox"
          checked={smoothing}
          disabled={disabled}
          onChange={(e) => onSmoothing(e.target.checked)}
        />
        G-G Smoothing
      </label>
      <label className="toggle-label">
        <input
          type="checkbox"
          checked={position}
          disabled={disabled}
          onChange={(e) => onPosition(e.target.checked)}
        />
        Position Interpolation
      </label>
    </div>
  );
}

type SmoothingProps = Omit<ComponentProps<typeof SelectField>, 'label' | 'children'>;

export function SmoothingField(props: SmoothingProps) {
  return (
    <SelectField label="Smoothing Intensity" {...props}>
      {SMOOTHING_CHOICES.map(([value, label]) => (
        <option key={value} value={value}>
          {label}
        </option>
      ))}
    </SelectField>
  );
}
