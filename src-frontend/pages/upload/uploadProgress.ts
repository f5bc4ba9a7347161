// What the upload page shows while a session goes out and when it fails.
import { UploadReplyError } from '../../api/upload';
import { isApiError } from '../../client/apiClient';
import { emptyProgressState, type ProgressState } from '../../client/progressStore';
import { sendingMessage, sentMessage } from './uploadFiles';

/** How much of a held record's body the shell has sent. */
export interface SentBytes {
  sent: number;
  total: number;
}

// The progress display's record for a step of the page's own (the parse, the bytes going out).
export function localProgress(
  domain: string | null,
  message: string,
  percent: number,
): ProgressState {
  return { ...emptyProgressState(), active: true, domain, message, percent };
}

/** The bytes going out first; once they are all out, that they are until the service speaks
 * (a long session keeps it working for minutes), then what it reports. */
export function shownUploadProgress(
  sending: SentBytes | null,
  upload: ProgressState,
): ProgressState {
  if (!sending) return upload;
  if (sending.sent < sending.total)
    return localProgress(
      'upload',
      sendingMessage(sending.sent, sending.total),
      Math.floor((sending.sent / sending.total) * 100),
    );
  if (upload.phase !== null) return upload;
  return localProgress('upload', sentMessage(sending.total), 100);
}

/** The error text of a failed upload: a failure's message when it is the client's, "Upload
 * failed" for any other; an answer that names no session says so after it. */
export function uploadFailureText(failure: unknown): string {
  if (isApiError(failure)) return failure.message;
  if (failure instanceof UploadReplyError) return `Upload failed: ${failure.message}`;
  return 'Upload failed';
}
