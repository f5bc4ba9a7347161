// The one way a failure becomes the text the user reads.
import { isApiError } from './apiError';

/** How a screen words the failures of one request. */
export interface FailureWording {
  /** The screen's own text, said when the failure brings none the user should read. */
  fallback: string;
  /** What a refused request (403) was for: "Access denied. You do not have permission to …." */
  denied?: string;
  /** Whose messages are read out: by default only the service's; `any` also an error's own. */
  from?: 'service' | 'any';
}

/** The message a failure carries: a text thrown as it is, else an error's or a reply's message. */
export function messageOf(failure: unknown): string | undefined {
  if (typeof failure === 'string') return failure;
  if (typeof failure === 'object' && failure !== null && 'message' in failure) {
    const { message } = failure as { message: unknown };
    if (typeof message === 'string') return message;
  }
  return undefined;
}

/**
 * The text shown for a failure. Without a wording, whatever the failure says of itself. With one,
 * a fault on this side of the service is told in the screen's own words, so that a user reads
 * the service's messages and never a program's.
 */
export function failureText(failure: unknown, wording?: FailureWording): string {
  if (!wording) return messageOf(failure) ?? String(failure);
  if (wording.denied && isApiError(failure) && failure.status === 403)
    return `Access denied. You do not have permission to ${wording.denied}.`;
  const readable =
    isApiError(failure) ||
    (wording.from === 'any' && typeof failure === 'object' && failure !== null);
  return (readable && messageOf(failure)) || wording.fallback;
}
