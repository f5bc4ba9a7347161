import { describe, expect, it } from 'vitest';
import { apiError } from './apiError';
import { failureText, type FailureWording } from './failureText';
import { ShellHttpError } from './shellHttp';

const refused = apiError('Forbidden', 403);
const notFound = apiError('Session not found', 404);
const shellFault = new ShellHttpError('could not reach https://host/telemetry');
const wording: FailureWording = { fallback: 'Failed to load sessions' };
const guarded: FailureWording = { ...wording, denied: 'view sessions' };

describe('failureText', () => {
  it.each<[string, unknown, FailureWording | undefined, string]>([
    ['a thrown text as it is', 'no such file', undefined, 'no such file'],
    ['an error by its message', new Error('disk full'), undefined, 'disk full'],
    ["the service's message", notFound, undefined, 'Session not found'],
    ['anything else by its own text', 42, undefined, '42'],
    ["the service's message before the screen's", notFound, wording, 'Session not found'],
    ["a fault on this side in the screen's words", shellFault, wording, 'Failed to load sessions'],
    ["a thrown text in the screen's words", 'boom', wording, 'Failed to load sessions'],
    ['a refusal as the service said it, unless guarded', refused, wording, 'Forbidden'],
    [
      'a guarded refusal as denied access',
      refused,
      guarded,
      'Access denied. You do not have permission to view sessions.',
    ],
    ['a guarded other failure as the service said it', notFound, guarded, 'Session not found'],
    [
      "an error's own message when any may be read",
      shellFault,
      { ...wording, from: 'any' },
      'could not reach https://host/telemetry',
    ],
    ['an empty message never as a blank', apiError('', 500), wording, 'Failed to load sessions'],
  ])('tells %s', (_case, failure, shownWith, text) => {
    expect(failureText(failure, shownWith)).toBe(text);
  });
});
