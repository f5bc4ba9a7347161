import { beforeEach, describe, expect, it } from 'vitest';
import type { ProgressData } from './progressTypes';
import {
  NIL_SESSION_ID,
  emptyProgressState,
  useProgressStore,
  type ProgressState,
} from './progressStore';

const store = () => useProgressStore.getState();
const send = (event: string, session_id: string, data: ProgressData = {}) =>
  store().handleMessage({ event, session_id, data });

beforeEach(() => {
  useProgressStore.setState({ upload: emptyProgressState(), processing: {}, analysis: {} });
});

describe('begin and reset', () => {
  it.each<[string, () => void, () => ProgressState | undefined, Partial<ProgressState>]>([
    [
      'beginUpload',
      () => store().beginUpload(),
      () => store().upload,
      { active: true, message: 'Preparing upload…', domain: 'upload', sessionId: null },
    ],
    [
      'beginProcessing',
      () => store().beginProcessing('s1'),
      () => store().processing.s1,
      { active: true, message: 'Starting processing…', domain: 'processing', sessionId: 's1' },
    ],
    [
      'beginAnalysis',
      () => store().beginAnalysis('s1'),
      () => store().analysis.s1,
      { active: true, message: 'Requesting AI analysis…', domain: 'analysis', sessionId: 's1' },
    ],
  ])('%s creates an active record', (_, begin, read, expected) => {
    begin();
    expect(read()).toEqual({ ...emptyProgressState(), ...expected });
  });

  it('resets remove the records', () => {
    store().beginUpload();
    store().beginProcessing('s1');
    store().beginAnalysis('s1');
    store().resetUpload();
    store().resetProcessing('s1');
    store().resetAnalysis('s1');
    expect(store().upload).toEqual(emptyProgressState());
    expect(store().processing).toEqual({});
    expect(store().analysis).toEqual({});
  });
});

describe('upload messages', () => {
  it('learns the session from "started" with a real id and computes the percentage', () => {
    store().beginUpload();
    send('upload:started', 'real-1');
    send('upload:progress', 'real-1', { step: 2, total_steps: 5 });
    expect(store().upload).toMatchObject({
      sessionId: 'real-1',
      percent: 40,
      step: 2,
      totalSteps: 5,
      phase: 'progress',
    });
  });

  it('adopts the first real id after a nil "started" and then ignores other sessions', () => {
    store().beginUpload();
    send('upload:started', NIL_SESSION_ID, { message: 'Receiving' });
    send('upload:progress', 'real-1', { message: 'Parsing', percent: 10 });
    send('upload:progress', 'other', { message: 'Not mine', percent: 90 });
    expect(store().upload).toMatchObject({ sessionId: 'real-1', message: 'Parsing', percent: 10 });
  });

  it('changes nothing but the session id while the record is not active', () => {
    send('upload:started', NIL_SESSION_ID, { message: 'x', percent: 5 });
    expect(store().upload).toEqual({ ...emptyProgressState(), sessionId: NIL_SESSION_ID });
  });

  it.each<[string, ProgressData, Partial<ProgressState>]>([
    ['percent wins over step and total', { percent: 12, step: 1, total_steps: 2 }, { percent: 12 }],
    ['a total of 0 leaves the percentage', { step: 1, total_steps: 0 }, { percent: 0, step: 1 }],
    ['halves round up', { step: 1, total_steps: 8 }, { percent: 13 }],
    ['an empty message replaces', { message: '' }, { message: '' }],
  ])('counter rule: %s', (_, data, expected) => {
    store().beginUpload();
    send('upload:progress', NIL_SESSION_ID, data);
    expect(store().upload).toMatchObject(expected);
  });

  it.each<[string, ProgressData, Partial<ProgressState>]>([
    [
      'complete without warnings',
      { processing_errors: [] },
      { active: false, percent: 100, processingErrors: [] },
    ],
    [
      'complete with two warnings',
      { processing_errors: ['a', 'b'] },
      { processingErrors: ['a', 'b'] },
    ],
  ])('%s', (_, data, expected) => {
    store().beginUpload();
    send('upload:complete', NIL_SESSION_ID, data);
    expect(store().upload).toMatchObject({ phase: 'complete', ...expected });
  });

  it('an error without a message reads "Upload failed"', () => {
    store().beginUpload();
    send('upload:error', NIL_SESSION_ID);
    expect(store().upload).toMatchObject({ active: false, error: 'Upload failed', phase: 'error' });
  });

  it('ignores a message without data', () => {
    store().beginUpload();
    store().handleMessage({ event: 'upload:progress', session_id: NIL_SESSION_ID } as never);
    expect(store().upload.phase).toBeNull();
  });

  it('a message of another domain for the upload session moves its counters only', () => {
    store().beginUpload();
    send('upload:started', 'real-1');
    send('parsing:progress', 'real-1', {
      step: 1,
      total_steps: 4,
      percent: 99,
      message: 'Parsing',
    });
    expect(store().upload).toMatchObject({
      domain: 'upload',
      active: true,
      percent: 25,
      phase: 'progress',
      message: 'Parsing',
    });
  });
});

describe('processing messages', () => {
  it('ignores sessions without a begun record', () => {
    send('processing:progress', 's9', { percent: 50 });
    expect(store().processing).toEqual({});
  });

  it('updates a finished entry too', () => {
    store().beginProcessing('s1');
    send('processing:complete', 's1', { processing_errors: ['gap at lap 3'] });
    expect(store().processing.s1).toMatchObject({
      active: false,
      percent: 100,
      processingErrors: ['gap at lap 3'],
    });
    send('processing:error', 's1');
    expect(store().processing.s1).toMatchObject({ phase: 'error', error: 'Processing failed' });
  });

  it('"started" clears an earlier error and the warnings', () => {
    store().beginProcessing('s1');
    send('processing:error', 's1', { message: 'Bad file' });
    send('processing:started', 's1');
    expect(store().processing.s1).toMatchObject({
      active: true,
      error: null,
      processingErrors: [],
    });
  });
});

describe('analysis messages', () => {
  it('a "queued" message creates an active entry', () => {
    send('analysis:queued', 's1', { job_id: 'j1' });
    expect(store().analysis.s1).toMatchObject({
      sessionId: 's1',
      active: true,
      domain: 'analysis',
      jobId: 'j1',
      phase: 'queued',
    });
  });

  it('every message without a retry delay clears it; duplicate stays once set', () => {
    send('analysis:progress', 's1', {
      retry_delay_seconds: 30,
      attempt: 1,
      max_attempts: 3,
      duplicate: true,
    });
    expect(store().analysis.s1).toMatchObject({
      retryDelaySeconds: 30,
      attempt: 1,
      maxAttempts: 3,
      duplicate: true,
    });
    send('analysis:progress', 's1', { elapsed_seconds: 12, duplicate: false });
    expect(store().analysis.s1).toMatchObject({
      retryDelaySeconds: null,
      elapsedSeconds: 12,
      attempt: 1,
      duplicate: true,
    });
  });

  it('completes with the result id and without taking warnings', () => {
    store().beginAnalysis('s1');
    send('analysis:complete', 's1', { result_id: 'r1', processing_errors: ['x'], job_id: '' });
    expect(store().analysis.s1).toMatchObject({
      active: false,
      percent: 100,
      resultId: 'r1',
      processingErrors: [],
    });
  });

  it('an error without a message reads "Analysis failed"', () => {
    store().beginAnalysis('s1');
    send('analysis:error', 's1');
    expect(store().analysis.s1).toMatchObject({ active: false, error: 'Analysis failed' });
  });
});

describe('records are replaced, never changed in place', () => {
  it('gives subscribers a new object on every message', () => {
    store().beginUpload();
    const before = store().upload;
    send('upload:progress', NIL_SESSION_ID, { percent: 3 });
    expect(store().upload).not.toBe(before);
    expect(before.percent).toBe(0);
  });
});
