import type { ReactNode } from 'react';
import { isApiError } from '../client/apiClient';
import { Spinner } from '../components/Spinner';

/** The text a page shows for a failed request: the service's message, else its own. */
export function failureText(error: unknown, fallback: string): string {
  return isApiError(error) && error.message ? error.message : fallback;
}

export function FormError({ text }: { text: string }) {
  return text ? <div className="alert alert-error">{text}</div> : null;
}

export function SubmitButton({ busy, disabled, children }: { busy: boolean; disabled?: boolean; children: ReactNode }) {
  return (
    <button type="submit" className="btn btn-primary btn-full" disabled={busy || disabled}>
      {busy ? <Spinner size="sm" /> : children}
    </button>
  );
}
