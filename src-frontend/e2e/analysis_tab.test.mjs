// The session page's Analysis tab in Chromium against FakeTelemetryService: saved runs newest
// first and fetched in full, a run started with options and followed to its end, deletion, and
// the clips' videos mapped from the session folder or by hand.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { ADMIN, startWorld, waitFor } from './support/harness.mjs';
import { SESSION_LAPS, timingWithVideoTimes } from './support/videoFixture.mjs';

let world;
let root;
before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'pacewise-analysistab-'));
  world = await startWorld();
  world.bridge.fsRoot = root;
  world.bridge.videoPort = 5123;
  await world.goto('/login');
  await world.signIn(ADMIN);
  await world.page.waitForSelector('.sidebar .user-email');
});
after(async () => {
  await world.close();
  fs.rmSync(root, { recursive: true, force: true });
});

const page = () => world.page;
const results = () => world.service.analysis;
const dialogs = [];
/** Answers of the confirmation dialogs, taken in turn (true accepts); alerts are recorded. */
const confirmAnswers = [];

const finding = (id, title, fields = {}) => ({
  id,
  category: 'braking',
  severity: 'warning',
  title,
  description: `${title}.`,
  ...fields,
});
const clip = (id) => ({
  video_file_id: id,
  start_timestamp_ms: 1000,
  end_timestamp_ms: 3000,
  label: id,
  description: '',
});

beforeEach(async () => {
  world.service.sessions.clear();
  results().clear();
  world.service.log.length = 0;
  dialogs.length = 0;
  confirmAnswers.length = 0;
  world.service.sessions.addSession({ id: 's1', session_name: 'Morning Run', filename: 'Run.vbo' });
  world.service.sessions.setBulk('s1', { metrics: { timing: timingWithVideoTimes(SESSION_LAPS) } });
  await page().evaluate(() => localStorage.clear());
});

async function openAnalysis(folder) {
  await page().evaluate(
    (dir) => (dir ? localStorage.setItem('vboDir:s1', dir) : localStorage.removeItem('vboDir:s1')),
    folder ?? null,
  );
  // A fresh page each time: the query cache would keep the last test's runs.
  await world.goto('/sessions/s1');
  await page().click('.tab-nav .tab:text-is("Analysis")');
}

const titles = () => page().$$eval('.finding-title', (els) => els.map((e) => e.textContent));
const lines = (method, prefix) =>
  world.service.log
    .filter((e) => e.method === method && e.path.startsWith(prefix))
    .map((e) => e.path);

describe('analysis tab in Chromium', () => {
  before(() => {
    page().on('dialog', async (dialog) => {
      dialogs.push([dialog.type(), dialog.message()]);
      if (dialog.type() === 'confirm')
        await (confirmAnswers.shift() ? dialog.accept() : dialog.dismiss());
      else await dialog.accept();
    });
  });

  test('saved runs newest first, the newest fetched in full, another chosen in the selector', async () => {
    results().addResult('s1', {
      id: 'r-old',
      completed_at: '2026-03-01T10:00:00Z',
      agent_model: 'coach-1',
      findings: [finding('f-old', 'Old braking')],
    });
    results().addResult('s1', {
      id: 'r-new',
      completed_at: '2026-03-02T10:00:00Z',
      agent_model: 'coach-2',
      findings: [finding('f1', 'Late apex'), finding('f2', 'Early throttle')],
    });
    await openAnalysis();
    await page().waitForSelector('.finding-card');
    assert.deepEqual(await titles(), ['Late apex', 'Early throttle']);
    assert.equal(await page().textContent('.analysis-count'), '2 analyses saved');
    const options = await page().$$eval('.analysis-selector option', (os) =>
      os.map((o) => [o.value, o.textContent]),
    );
    assert.deepEqual(
      options.map(([value]) => value),
      ['r-new', 'r-old'],
    );
    assert.match(options[0][1], / — 2 findings \(coach-2\)$/);
    assert.match(options[1][1], / — 0 findings \(coach-1\)$/);
    assert.equal(await page().inputValue('.analysis-selector select'), 'r-new');
    assert.ok(lines('GET', '/analysis/results/').includes('/analysis/results/r-new'));

    await page().selectOption('.analysis-selector select', 'r-old');
    await page().waitForSelector('.finding-title:text-is("Old braking")');
    assert.match(
      await page().textContent('.analysis-selector option[value="r-old"]'),
      / — 1 finding \(coach-1\)$/,
    );
    const debug = await page().textContent('.admin-debug-panel');
    assert.match(debug, /allAnalyses count: 2 \| selectedId: r-old/);
    assert.match(debug, /vboDir: <not set>/);
  });

  test('a run started with options: its progress, then its answer shown and the form hidden', async () => {
    await openAnalysis();
    await page().waitForSelector('text=No Analysis Yet');
    await page().fill('#analysis-max-recommendations', '3');
    await page().fill('#analysis-max-recommendations', '');
    await page().click('.channel-chips .chip:text-is("L2")');
    await page().click('.channel-chips .chip:text-is("L1")');
    await page().fill('#analysis-context', 'Understeer at T3');
    results().nextRun = {
      id: 'r-run',
      completed_at: '2026-03-05T10:00:00Z',
      findings: [finding('f9', 'Brake later')],
    };
    const release = world.service.holdNext('/analysis/trigger');
    await page().click('button:text-is("Trigger Analysis")');
    await page().waitForSelector('text=Requesting AI analysis…');
    assert.ok(await page().isDisabled('.analysis-options-form .btn-primary'));
    release();
    await page().waitForSelector('.finding-title:text-is("Brake later")');
    const trigger = world.service.requests('/analysis/trigger')[0];
    assert.deepEqual(trigger.body, {
      session_id: 's1',
      analysis_type: 'full',
      options: { focus_laps: [2, 1], additional_context: 'Understeer at T3' },
    });
    await page().waitForSelector('.analysis-rerun button:text-is("Re-analyse…")');
    assert.equal(await page().locator('.analysis-options-form').count(), 0);
    assert.equal(await page().locator('text=Requesting AI analysis…').count(), 0);
    await page().click('text=Re-analyse…');
    await page().waitForSelector('.analysis-rerun button:text-is("Hide Options")');
    assert.ok(await page().isEnabled('button:text-is("Run Analysis")'));
  });

  test('a progress message with a result id shows the run, and no second run starts until the first settles', async () => {
    await openAnalysis();
    await page().waitForSelector('text=No Analysis Yet');
    results().nextRun = { id: 'r-answer', findings: [finding('fa', 'From the answer')] };
    const release = world.service.holdNext('/analysis/trigger');
    await page().click('button:text-is("Trigger Analysis")');
    await waitFor(() => world.service.requests('/analysis/trigger').length === 1);
    results().addResult('s1', { id: 'r-ws', findings: [finding('fw', 'From progress')] });
    results().progress('s1', 'complete', { result_id: 'r-ws', message: 'Analysis complete' });
    await page().waitForSelector('.finding-title:text-is("From progress")');
    await page().click('text=Re-analyse…');
    const run = page().locator('button:has-text("Run Analysis")');
    await run.waitFor();
    assert.ok(await run.isDisabled(), 'the first trigger is still awaited');
    release();
    await page().waitForSelector('.finding-title:text-is("From the answer")');
    // The answer closes the form; opened again, its button works once more.
    await page().click('.analysis-rerun button:text-is("Re-analyse…")');
    assert.ok(await page().isEnabled('button:has-text("Run Analysis")'));
    assert.equal(world.service.requests('/analysis/trigger').length, 1);
  });

  test('deleting a stored run by its id shows the next; deleting the last one brings the empty state', async () => {
    results().addResult('s1', {
      id: 'r1',
      completed_at: '2026-03-01T10:00:00Z',
      findings: [finding('a', 'First')],
    });
    results().addResult('s1', {
      id: 'r2',
      completed_at: '2026-03-02T10:00:00Z',
      findings: [finding('b', 'Second')],
    });
    await openAnalysis();
    await page().waitForSelector('.finding-title:text-is("Second")');
    confirmAnswers.push(true);
    await page().click('.findings-panel .btn-danger');
    await page().waitForSelector('.finding-title:text-is("First")');
    assert.deepEqual(dialogs, [['confirm', 'Delete this analysis? You can always re-run it.']]);
    assert.deepEqual(lines('DELETE', '/analysis/'), ['/analysis/results/r2']);
    assert.equal(await page().locator('.analysis-selector').count(), 0);
    confirmAnswers.push(true);
    await page().click('.findings-panel .btn-danger');
    await page().waitForSelector('text=No Analysis Yet');
    assert.deepEqual(lines('DELETE', '/analysis/'), [
      '/analysis/results/r2',
      '/analysis/results/r1',
    ]);
  });

  test('a run without a stored result deletes them all only as the one run shown, else after saying so', async () => {
    results().addResult('s1', {
      id: 'r1',
      completed_at: '2026-03-01T10:00:00Z',
      findings: [finding('a', 'Stored')],
    });
    await openAnalysis();
    await page().waitForSelector('.finding-title:text-is("Stored")');
    // The listing after the run fails: the answer, without a stored id, goes ahead of the runs.
    world.service.failNext('/analysis/sessions/s1/results', 500);
    world.service.failNext('/analysis/sessions/s1/results/latest', 500);
    results().nextRun = { id: 'job-only', findings: [finding('j', 'Unsaved')] };
    await page().click('text=Re-analyse…');
    await page().click('button:text-is("Run Analysis")');
    await page().waitForSelector('.finding-title:text-is("Unsaved")');
    assert.equal(await page().textContent('.analysis-count'), '2 analyses saved');
    dialogs.length = 0;
    confirmAnswers.push(true, false);
    await page().click('.findings-panel .btn-danger');
    await waitFor(() => dialogs.length === 2);
    assert.equal(
      dialogs[1][1],
      'This analysis has no saved result of its own: deleting it deletes all 2 saved analyses of this session. Delete them all?',
    );
    assert.deepEqual(lines('DELETE', '/analysis/'), []);
    confirmAnswers.push(true, true);
    await page().click('.findings-panel .btn-danger');
    await page().waitForSelector('text=No Analysis Yet');
    assert.deepEqual(lines('DELETE', '/analysis/'), ['/analysis/sessions/s1/results']);
    // The list was read again after the deletion (the session's telemetry reads, retried while
    // idle, are none of this test's business).
    const reads = world.service.log
      .filter((e) => e.path.startsWith('/analysis/'))
      .map((e) => `${e.method} ${e.path}`);
    assert.deepEqual(reads.slice(reads.indexOf('DELETE /analysis/sessions/s1/results') + 1), [
      'GET /analysis/sessions/s1/results',
      'GET /analysis/sessions/s1/results/latest',
    ]);
    assert.equal(results().results.get('s1'), undefined);
  });

  test('clip videos mapped from the session folder, and a clip located by hand', async () => {
    const folder = path.join(root, 'runs');
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(path.join(folder, 'Run_0001.mp4'), '');
    results().addResult('s1', {
      id: 'r1',
      completed_at: '2026-03-01T10:00:00Z',
      findings: [
        finding('a', 'Clips', {
          video_references: [clip('driver_video'), clip('lap3.mp4')],
          reference_video_references: [clip('unknown-cam')],
        }),
      ],
    });
    const url = (p) => `http://127.0.0.1:5123/${encodeURIComponent(p)}`;
    await openAnalysis(folder);
    await page().waitForSelector('.finding-title:text-is("Clips")');
    await waitFor(async () =>
      (await page().textContent('.admin-debug-panel')).includes('Unmapped (1): unknown-cam'),
    );
    const debug = await page().textContent('.admin-debug-panel');
    assert.match(debug, /videoFileMap keys: driver_video, lap3\.mp4/);
    assert.match(
      debug,
      /Unique video_file_ids — driver: \[driver_video, lap3\.mp4\] \| benchmark: \[unknown-cam\]/,
    );
    await page().click('.finding-header:has-text("Clips")');
    const sources = await page().$$eval('.finding-video-comparison video', (vs) =>
      vs.map((v) => v.getAttribute('src')),
    );
    assert.deepEqual(sources, [url(path.join(folder, 'Run_0001.mp4'))]);

    const picked = path.join(folder, 'coach cam.mp4');
    world.bridge.dialogAnswers.push(picked);
    await page().click('button[title="Locate benchmark video file: unknown-cam"]');
    await waitFor(async () =>
      (await page().textContent('.admin-debug-panel')).includes('Unmapped (0): none ✓'),
    );
    assert.deepEqual(
      await page().$$eval('.finding-video-comparison video', (vs) =>
        vs.map((v) => v.getAttribute('src')),
      ),
      [url(path.join(folder, 'Run_0001.mp4')), url(picked)],
    );
    const dialog = world.bridge.calls.filter((c) => c.cmd === 'plugin:dialog|open').at(-1);
    assert.deepEqual(dialog.args.options.filters, [
      { name: 'Video', extensions: ['mp4', 'avi', 'mov', 'mkv', 'webm'] },
    ]);
  });

  test("a saved run without findings shows none, not the newest run's", async () => {
    results().addResult('s1', { id: 'r-empty', completed_at: '2026-03-01T10:00:00Z' });
    results().addResult('s1', {
      id: 'r-new',
      completed_at: '2026-03-02T10:00:00Z',
      findings: [finding('f1', 'Late apex')],
    });
    await openAnalysis();
    await page().waitForSelector('.finding-title:text-is("Late apex")');
    await page().selectOption('.analysis-selector select', 'r-empty');
    await page().waitForSelector('.findings-status p:text-is("No findings")');
    assert.deepEqual(await titles(), []);
    assert.ok(lines('GET', '/analysis/results/').includes('/analysis/results/r-empty'));
    await page().selectOption('.analysis-selector select', 'r-new');
    await page().waitForSelector('.finding-title:text-is("Late apex")');
  });
});
