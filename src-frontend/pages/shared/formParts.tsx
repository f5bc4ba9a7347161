import { useState, type InputHTMLAttributes, type ReactNode } from 'react';
import { failureText } from '../../client/failureText';
import { Spinner } from '../../components/Spinner';

/** A form's error text and busy flag around one request at a time. */
export function useRequestState(fallback: string) {
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const run = async (work: () => Promise<void>) => {
    setError('');
    setBusy(true);
    try {
      await work();
    } catch (failure) {
      setError(failureText(failure, { fallback }));
    } finally {
      setBusy(false);
    }
  };
  return { error, setError, busy, run };
}

export function FormError({ text }: { text: string }) {
  return text ? <div className="alert alert-error">{text}</div> : null;
}

type FieldProps = {
  id: string;
  label: string;
  value: string;
  onValue: (value: string) => void;
} & Omit<InputHTMLAttributes<HTMLInputElement>, 'id' | 'value' | 'onChange'>;

/** A labelled field in its form group. */
export function Field({ id, label, value, onValue, ...input }: FieldProps) {
  return (
    <div className="form-group">
      <label htmlFor={id}>{label}</label>
      <input id={id} value={value} onChange={(e) => onValue(e.target.value)} {...input} />
    </div>
  );
}

export function SubmitButton({
  busy,
  disabled,
  children,
}: {
  busy: boolean;
  disabled?: boolean;
  children: ReactNode;
}) {
  return (
    <button type="submit" className="btn btn-primary btn-full" disabled={busy || disabled}>
      {busy ? <Spinner size="sm" /> : children}
    </button>
  );
}
