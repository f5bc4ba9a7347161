// The labelled field of every form: a label and its control in one form group, the control
// carrying the id that the label names.
import type { InputHTMLAttributes, ReactNode, SelectHTMLAttributes } from 'react';

interface Labelled {
  id: string;
  label: string;
  value: string;
  onValue: (value: string) => void;
}

function FormGroup({
  id,
  label,
  children,
}: Omit<Labelled, 'value' | 'onValue'> & {
  children: ReactNode;
}) {
  return (
    <div className="form-group">
      <label htmlFor={id}>{label}</label>
      {children}
    </div>
  );
}

type FieldProps = Labelled &
  Omit<InputHTMLAttributes<HTMLInputElement>, 'id' | 'value' | 'onChange'>;

/** A labelled field in its form group. */
export function Field({ id, label, value, onValue, ...input }: FieldProps) {
  return (
    <FormGroup id={id} label={label}>
      <input id={id} value={value} onChange={(e) => onValue(e.target.value)} {...input} />
    </FormGroup>
  );
}

type SelectFieldProps = Labelled &
  Omit<SelectHTMLAttributes<HTMLSelectElement>, 'id' | 'value' | 'onChange'> & {
    /** The options. */
    children: ReactNode;
  };

/** A labelled choice in its form group. */
export function SelectField({ id, label, value, onValue, children, ...select }: SelectFieldProps) {
  return (
    <FormGroup id={id} label={label}>
      <select id={id} value={value} onChange={(e) => onValue(e.target.value)} {...select}>
        {children}
      </select>
    </FormGroup>
  );
}
