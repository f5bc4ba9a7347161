// The smoothing intensity, where a session is processed.
import type { ComponentProps } from 'react';
import { SelectField } from '../../components/FormField';
import { SMOOTHING_CHOICES } from './smoothingChoices';

type Props = Omit<ComponentProps<typeof SelectField>, 'label' | 'children'>;

export function SmoothingField(props: Props) {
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
