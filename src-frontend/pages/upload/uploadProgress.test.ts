import { describe, expect, it } from 'vitest';
import { apiError } from '../../client/apiClient';
import { emptyProgressState, type ProgressState } from '../../client/progressStore';
import { ShellHttpError } from '../../client/shellHttp';
import { UploadReplyError } from '../../api/upload';
import { shownUploadProgress, uploadFailureText } from './uploadProgress';

const MIB = 1024 * 1024;
const preparing: ProgressState = {
  ...emptyProgressState(),
  active: true,
  domain: 'upload',
  message: 'Preparing upload…',
};
const shown = (sending: { sent: number; total: number } | null, upload = preparing) => {
  const { message, percent, active } = shownUploadProgress(sending, upload);
  return { message, percent, active };
};

describe('upload progress', () => {
  it('shows the bytes going out, then that they are out until the service answers', () => {
    const total = 317.5 * MIB;
    expect(shown({ sent: 0.87 * total, total })).toEqual({
      message: 'Sending parsed data… 276.2 of 317.5 MiB',
      percent: 87,
      active: true,
    });
    // Never back to the store's first "Preparing upload…" 0 % once the body is out.
    expect(shown({ sent: total, total })).toEqual({
      message: 'Sent 317.5 MiB — waiting for the service to answer…',
      percent: 100,
      active: true,
    });
  });

  it("shows the store's record before any byte is told, and the service's own progress once it speaks", () => {
    expect(shown(null)).toEqual({ message: 'Preparing upload…', percent: 0, active: true });
    const storing = { ...preparing, phase: 'progress', message: 'Storing samples', percent: 40 };
    expect(shown({ sent: 10, total: 10 }, storing)).toEqual({
      message: 'Storing samples',
      percent: 40,
      active: true,
    });
  });
});

describe('upload failure text', () => {
  it.each([
    ['a refusal with its message', apiError('File too large', 413), 'File too large'],
    [
      'a refusal without one',
      apiError('Upload failed with status 500', 500),
      'Upload failed with status 500',
    ],
    [
      'the page’s own time limit',
      apiError('Upload timed out — the server took too long to respond', 408),
      'Upload timed out — the server took too long to respond',
    ],
    [
      'a multipart upload that never reached the service',
      apiError("request to https://svc/telemetry/upload failed: Couldn't connect to server", 0),
      "request to https://svc/telemetry/upload failed: Couldn't connect to server",
    ],
    [
      'a parsed upload the shell could not deliver',
      new ShellHttpError('request to https://svc/x failed: Empty reply from server'),
      'Upload failed',
    ],
    [
      'an answer without a session',
      new UploadReplyError("the service's answer names no session"),
      "Upload failed: the service's answer names no session",
    ],
    ['a bare text', 'Request cancelled', 'Upload failed'],
    ['nothing to name', {}, 'Upload failed'],
  ])('%s', (_, failure, text) => {
    expect(uploadFailureText(failure)).toBe(text);
  });
});
