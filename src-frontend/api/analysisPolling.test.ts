// The analysis polling in fake time: the service is played in-process, so 60 polls of 10 s
// run in no real time at all.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeShell, json, type FakeRequest } from '../client/testing/FakeShell';
import { clearTokens, credentialsPersisted, setTokens } from '../client/tokens';
import { ANALYSIS_MAX_POLLS, ANALYSIS_POLL_INTERVAL_MS } from './processing';
import { sessionsApi } from './sessionsApi';

let shell: FakeShell;
let statuses: string[];
let failAtPoll: number | null;

const polls = () => shell.requests.filter((r) => r.path.includes('/analysis/status/'));

beforeEach(async () => {
  shell = new FakeShell().install();
  setTokens('A1', 'R1');
  await credentialsPersisted();
  statuses = [];
  failAtPoll = null;
  shell.handler = (request: FakeRequest) => {
    if (request.path.endsWith('/analysis/trigger'))
      return json(200, { job_id: 'job 9', status: 'queued', session_id: 'S' });
    const poll = polls().length;
    if (poll === failAtPoll) return json(500, { message: 'Analysis worker crashed' });
    const status = statuses[poll - 1] ?? 'running';
    return json(200, { status, results: { advice: [{ title: `poll ${poll}` }] } });
  };
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
});

afterEach(async () => {
  vi.useRealTimers();
  clearTokens();
  await credentialsPersisted();
  shell.uninstall();
});

/** Runs the analysis, advancing fake time one poll interval at a time until it settles. */
async function runAnalysis(options?: Parameters<typeof sessionsApi.triggerAnalysis>[1]) {
  const started = Date.now();
  type Outcome = { value?: unknown; error?: unknown };
  let outcome = null as Outcome | null;
  sessionsApi.triggerAnalysis('S', options).then(
    (value) => (outcome = { value }),
    (error) => (outcome = { error }),
  );
  for (let i = 0; i <= ANALYSIS_MAX_POLLS + 1 && outcome === null; i++)
    await vi.advanceTimersByTimeAsync(ANALYSIS_POLL_INTERVAL_MS);
  await vi.advanceTimersByTimeAsync(0);
  const settled = outcome as Outcome | null;
  return { value: settled?.value, error: settled?.error, elapsedMs: Date.now() - started };
}

describe('triggerAnalysis', () => {
  it('posts the full analysis and ends on a final status at the first poll, case ignored', async () => {
    statuses = ['Done'];
    const { value, elapsedMs } = await runAnalysis();
    expect(polls().map((r) => r.path)).toEqual([
      expect.stringMatching(/\/analysis\/status\/job%209$/),
    ]);
    expect(shell.requests[0].json()).toEqual({ session_id: 'S', analysis_type: 'full' });
    expect(value).toMatchObject({ status: 'complete', findings: [{ title: 'poll 1' }] });
    expect(elapsedMs).toBe(ANALYSIS_POLL_INTERVAL_MS);
  });

  it('keeps polling through "queued" and "running" and takes a final status at the 60th poll', async () => {
    statuses = [...Array(59).fill('queued'), 'FAILED'];
    const { value } = await runAnalysis();
    expect(polls()).toHaveLength(60);
    expect(value).toMatchObject({ status: 'error', findings: [{ title: 'poll 60' }] });
  });

  it('60 polls without a final status: the trigger reply with status error, ten minutes on', async () => {
    const { value, elapsedMs } = await runAnalysis();
    expect(polls()).toHaveLength(60);
    expect(elapsedMs).toBe(60 * 10_000);
    expect(value).toMatchObject({ status: 'error', session_id: 'S', findings: [] });
  });

  it('a failed poll ends the polling with its error', async () => {
    failAtPoll = 3;
    const { error } = await runAnalysis();
    expect(error).toMatchObject({ status: 500, message: 'Analysis worker crashed' });
    expect(polls()).toHaveLength(3);
  });

  it('a trigger reply without job_id is the answer; no poll', async () => {
    shell.handler = () => json(200, { status: 'completed', findings: [{ title: 'now' }] });
    const { value } = await runAnalysis();
    expect(polls()).toHaveLength(0);
    expect(value).toMatchObject({ status: 'complete', findings: [{ title: 'now' }] });
  });

  it.each([
    [{ focus_laps: [], focus_sectors: [], additional_context: '' }, undefined],
    [{ max_recommendations: 0 }, { max_recommendations: 0 }],
    [
      { max_recommendations: null, focus_laps: [2, 3], additional_context: 'wet track' },
      { focus_laps: [2, 3], additional_context: 'wet track' },
    ],
  ])('options %j are sent as %j', async (options, sent) => {
    statuses = ['complete'];
    await runAnalysis(options);
    expect(shell.requests[0].json().options).toEqual(sent);
  });
});
