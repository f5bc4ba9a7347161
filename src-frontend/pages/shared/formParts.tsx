import { useState, type ReactNode } from 'react';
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
