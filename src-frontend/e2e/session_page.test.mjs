// The session page in Chromium against FakeTelemetryService: its states, the timing table's
// sub-sector rows, the chart drawn with and without a benchmark, and the benchmark refresh.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { DRIVER, startWorld, waitFor } from './support/harness.mjs';
import { openSession, seedSessions } from './support/sessionFixtures.mjs';

let world;
before(async () => {
  world = await startWorld();
});
after(() => world.close());

const page = () => world.page;
const fake = () => world.service.sessions;

beforeEach(async () => {
  world.bridge.credentials.clear();
  fake().clear();
  await world.goto('/login');
  await world.signIn(DRIVER);
  await page().waitForURL('**/dashboard');
  await page().waitForSelector('.sidebar .user-email');
});

const texts = (selector) => page().$$eval(selector, (els) => els.map((e) => e.textContent));
const tab = (name) => page().click(`.tab-nav .tab:text-is("${name}")`);
const open = (id) => openSession(page(), id);
const seed = (extra) => seedSessions(fake(), extra);

describe('session page', () => {
  test('an unknown session shows the service’s error text', async () => {
    await open('nope');
    await page().waitForSelector('text=Session not found');
  });

  test('header, tabs, and the timing table opening a sector into sub-sector rows', async () => {
    seed();
    await open('s1');
    await page().waitForSelector('.page-header h1:text("Morning Run")');
    assert.equal(await page().textContent('.session-meta'), 'Spa · GT4 · 3/14/2026');
    assert.deepEqual(await texts('.tab-nav .tab'), [
      'Benchmark Lap',
      'Timing',
      'Charts',
      'Track Map',
      'Analysis',
      'Video',
    ]);
    assert.equal(await page().textContent('.tab.active'), 'Benchmark Lap');
    await page().waitForSelector('text=No Benchmark Lap Selected');
    await tab('Timing');
    await page().waitForSelector('.timing-table tbody tr');
    assert.deepEqual(await texts('.timing-table th'), ['Lap', 'Lap Time', 'S1', 'S2', 'Δ vs Best']);
    assert.deepEqual(await texts('.timing-table tbody tr td:first-child'), ['1', '2★']);
    await page().click('.timing-table tbody tr:first-child td.drillable-cell');
    await page().waitForSelector('.sub-sector-row');
    assert.deepEqual(await texts('.sub-sector-row .sub-sector-time'), ['T1 15.000s', 'T2 16.000s']);
  });

  test('charts: the best lap and speed by default, more channels, ΔT inline or below', async () => {
    seed({ reference_session_id: 'b1', reference_lap: 1 });
    await open('s1');
    await page().waitForSelector('.benchmark-lap-summary');
    assert.match(await page().textContent('.benchmark-lap-details'), /Session:b1/);
    assert.ok(await page().isDisabled('button:text("↻ Refresh Data")'));
    await tab('Charts');
    await page().waitForSelector('.chart-container .recharts-line-curve');
    assert.deepEqual(await texts('.lap-btn.active'), [
      'L2 1:00.000',
      'All Sectors',
      'All Sub-Sectors',
    ]);
    // the channel list repeats "speed": one chip each, both shown active
    assert.deepEqual(await texts('.channel-chips .chip'), [
      'speed',
      'rpm',
      'throttle_pct',
      'speed',
    ]);
    const lines = () =>
      page().$$eval('.chart-container .recharts-line-curve', (els) =>
        els.map((e) => [e.getAttribute('stroke'), e.getAttribute('stroke-dasharray')]),
      );
    await waitFor(async () => (await lines()).length === 3);
    assert.deepEqual(await lines(), [
      ['#3b82f6', null],
      ['#3b82f6', '6 3'],
      ['#00e5ff', null],
    ]);
    await page().click('.channel-chips .chip:text-is("rpm")');
    await waitFor(async () => (await lines()).length === 5);
    assert.equal(await page().$('.delta-subchart'), null);
    await page().click('.channel-chips .chip:text-is("throttle_pct")');
    await page().waitForSelector('.delta-subchart .recharts-line-curve');
    await waitFor(async () => (await lines()).length === 6);
    assert.ok((await lines()).every(([color]) => color !== '#00e5ff'));
    await page().click('.toggle-btn:text-is("Time")');
    await page().waitForSelector('text=Time in scope (s)');
    assert.equal(await page().$('.delta-subchart'), null);
  });

  test('the hover box shows ΔT of the driver ahead', async () => {
    seed({ reference_session_id: 'b1', reference_lap: 1 });
    await open('s1');
    await tab('Charts');
    await page().waitForSelector('.chart-container .recharts-line-curve[stroke="#00e5ff"]');
    const box = await page().$('.chart-container .recharts-wrapper');
    const { x, y, width, height } = await box.boundingBox();
    await page().mouse.move(x + width * 0.8, y + height / 2);
    await page().mouse.move(x + width * 0.81, y + height / 2);
    await page().waitForSelector('.chart-tooltip-delta');
    assert.match(
      await page().textContent('.chart-tooltip-delta'),
      /^ΔT: \+\d\.\d{3}s\(driver ahead\)$/,
    );
  });

  test('refresh commits the chosen benchmark, runs the pipeline and fetches anew', async () => {
    seed({ circuit_id: 'spa' });
    await open('s1');
    await page().waitForSelector('#benchmark-session');
    await page().selectOption('#benchmark-session', 'b1');
    await page().waitForSelector('text=Reference options changed — click Refresh to reprocess');
    world.service.log.length = 0;
    await page().click('button:text("↻ Refresh Data")');
    await page().waitForSelector('.benchmark-lap-summary');
    await waitFor(() =>
      world.service.log.some((e) => e.method === 'GET' && /\/sessions\/s1\/metrics/.test(e.path)),
    );
    const lines = world.service.log.map((e) => `${e.method} ${e.path}`);
    const first = (pattern) => lines.findIndex((line) => pattern.test(line));
    assert.ok(first(/^POST .*\/s1\/process\/gg-smoothing/) >= 0, lines.join('\n'));
    assert.ok(first(/^POST .*\/process\/alignment/) > first(/^POST .*gg-smoothing/));
    const refetch = lines.findLastIndex((line) => /^GET .*\/sessions\/s1\/metrics/.test(line));
    assert.ok(refetch > first(/^POST .*\/process\/alignment/), lines.join('\n'));
    assert.ok(await page().isDisabled('button:text("↻ Refresh Data")'));
  });

  test('"All Laps" stays chosen, the last channel chip falls back to speed, Delete leaves', async () => {
    seed();
    await open('s1');
    await tab('Charts');
    await page().waitForSelector('.lap-btn.active:text("L2")');
    await page().click('.lap-btn:text-is("All Laps")');
    await page().click('.channel-chips .chip:text-is("rpm")');
    await page().click('.channel-chips .chip >> nth=0');
    await waitFor(async () => (await texts('.channel-chips .chip.active')).join() === 'rpm');
    await page().click('.channel-chips .chip:text-is("rpm")');
    await waitFor(
      async () => (await texts('.channel-chips .chip.active')).join() === 'speed,speed',
    );
    assert.deepEqual(await texts('.lap-selector .lap-btn.active'), ['All Laps']);
    page().once('dialog', (dialog) => {
      assert.equal(dialog.message(), 'Delete this session? This cannot be undone.');
      void dialog.accept();
    });
    await page().click('button:text-is("Delete")');
    await page().waitForURL('**/sessions');
    assert.ok(
      world.service.log.some((e) => e.method === 'DELETE' && e.path.endsWith('/sessions/s1')),
    );
  });
});
