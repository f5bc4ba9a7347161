// The sessions page in Chromium against FakeTelemetryService: paging, the circuit filter and
// the re-process dialog.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { DRIVER, startWorld, waitFor } from './support/harness.mjs';

let world;
before(async () => {
  world = await startWorld();
});
after(() => world.close());

const page = () => world.page;
const fake = () => world.service.sessions;
const rowNames = () =>
  page().$$eval('.data-table tbody .table-link', (a) => a.map((e) => e.textContent));

function seed(count, fields = () => ({})) {
  for (let i = 1; i <= count; i++) {
    const day = String(1 + (i % 28)).padStart(2, '0');
    fake().addSession({
      id: `s${i}`,
      session_name: `Run ${i}`,
      uploaded_at: `2026-02-${day}T10:${String(i).padStart(2, '0')}:00Z`,
      ...fields(i),
    });
  }
}

beforeEach(async () => {
  world.bridge.credentials.clear();
  fake().clear();
  fake().addCircuit({ id: 'spa', name: 'Spa' });
  fake().addCircuit({ id: 'monza', name: 'Monza' });
  await world.goto('/login');
  await world.signIn(DRIVER);
  await world.page.waitForURL('**/dashboard');
  await world.page.waitForSelector('.sidebar .user-email');
});

async function openSessions() {
  world.service.log.length = 0;
  await page().click('.nav-item:text("Sessions")');
  await page().waitForSelector('.data-table, .empty-state');
}

describe('sessions page', () => {
  test('20 to a page: 21 sessions give two pages; the filter returns to page 1', async () => {
    seed(21, (i) => ({ circuit_id: i % 2 ? 'spa' : 'monza', lap_count: i === 1 ? undefined : i }));
    await openSessions();
    assert.equal((await rowNames()).length, 20);
    assert.equal(await page().textContent('.pagination span'), 'Page 1 of 2');
    assert.equal(await page().isDisabled('.pagination button:text("Previous")'), true);
    await page().click('.pagination button:text("Next")');
    await page().waitForSelector('.pagination span:text("Page 2 of 2")');
    assert.equal((await rowNames()).length, 1);
    assert.equal(await page().isDisabled('.pagination button:text("Next")'), true);
    await page().selectOption('#circuit-filter', 'spa');
    await page().waitForSelector('.data-table');
    await waitFor(async () => (await rowNames()).length === 11);
    assert.equal(await page().$('.pagination'), null);
    const lines = world.service
      .requestLines()
      .filter((l) => l.startsWith('GET /telemetry/sessions?'));
    assert.deepEqual(lines, [
      'GET /telemetry/sessions?page=1&limit=20',
      'GET /telemetry/sessions?page=2&limit=20',
      'GET /telemetry/sessions?page=1&limit=20&circuit_id=spa',
    ]);
    const row = await page().$$eval('.data-table tbody tr', (rows) =>
      rows.map((r) => [...r.querySelectorAll('td')].map((td) => td.textContent)),
    );
    assert.deepEqual(row.at(-1).slice(0, 2), ['Run 1', 'Spa']);
    assert.equal(row.at(-1)[5], '-');
    assert.equal(row.at(-1)[6], 'ready');
  });

  test('circuit cells: an unknown circuit in plain text, none muted; an empty list its empty state', async () => {
    seed(2, (i) => ({ circuit_id: i === 1 ? 'gone' : null }));
    await openSessions();
    const cells = await page().$$eval('.data-table tbody tr td:nth-child(2)', (tds) =>
      tds.map((td) => [td.textContent, td.querySelector('.text-muted') !== null]),
    );
    assert.deepEqual(cells.sort(), [
      ['—', false],
      ['—', true],
    ]);
    fake().clear();
    await page().click('.nav-item:text("Dashboard")');
    await openSessions();
    assert.equal(await page().textContent('.empty-state h3'), 'No sessions yet');
  });

  test('a refused list shows only the access text with Retry', async () => {
    world.service.failNext('/telemetry/sessions', 403, { body: { message: 'Forbidden' } });
    world.service.log.length = 0;
    await page().click('.nav-item:text("Sessions")');
    await page().waitForSelector('.error-message');
    assert.equal(
      await page().textContent('.error-message p'),
      'Access denied. You do not have permission to view sessions.',
    );
    assert.equal(await page().$('.page-header'), null);
    await page().click('.error-message button:text("Retry")');
    await page().waitForSelector('.empty-state');
  });

  test('re-process: the pipeline against a benchmark lap, its summary and step errors', async () => {
    seed(2, (i) => ({
      circuit_id: 'spa',
      channels: { available: ['speed', 'throttle_pct'] },
      session_name: `Run ${i}`,
    }));
    fake().setBulk('s2', {
      metrics: {
        timing: [
          { scope_id: 'L1', value: { scope: 'lap', lap_count: 1, total_time: 95 } },
          { scope_id: 'L2', value: { scope: 'lap', lap_count: 2, total_time: 93.5 } },
        ],
      },
    });
    world.service.failNext('/telemetry/process/alignment', 500, {
      body: { message: 'No centreline' },
    });
    await openSessions();
    await page().click('.data-table tbody tr:has-text("Run 1") button:text("Re-process")');
    await page().waitForSelector('.modal-header h3:text("Re-process: Run 1")');
    assert.equal(
      await page().textContent('#benchmark-session option[value="s1"]'),
      'Run 1 (this session)',
    );
    await page().click('.toggle-label:has-text("G-G Smoothing") input');
    await page().click('.toggle-label:has-text("Position Interpolation") input');
    assert.equal(await page().isDisabled('button:text("Run Processing")'), true);
    await page().click('.toggle-label:has-text("Position Interpolation") input');
    await page().selectOption('#benchmark-session', 's2');
    await page().waitForSelector('#benchmark-lap option', { state: 'attached' });
    assert.deepEqual(
      await page().$$eval('#benchmark-lap option', (o) => o.map((e) => e.textContent)),
      ['Lap 1', '★ Lap 2'],
    );
    await page().selectOption('#benchmark-lap', '2');
    await page().selectOption('#throttle-channel', 'throttle_pct');
    await page().selectOption('#reprocess-context', 'presentation');
    world.service.log.length = 0;
    await page().click('button:text("Run Processing")');
    await page().waitForSelector('.reprocess-modal-body .alert-success');
    assert.equal(
      await page().textContent('.reprocess-modal-body .alert-success'),
      'G-G smoothing: 1200 rows · Position interpolation: 800 rows · Metrics: 42 calculated · Driver skill: 3 groups',
    );
    assert.equal(
      await page().textContent('.reprocess-modal-body .alert-error'),
      'Position alignment failed: No centreline',
    );
    const stages = world.service.requestLines().filter((l) => l.startsWith('POST'));
    assert.deepEqual(stages, [
      'POST /telemetry/sessions/s1/process/gg-smoothing?context=presentation',
      'POST /telemetry/sessions/s2/process/gg-smoothing?context=presentation',
      'POST /telemetry/sessions/s2/process/position-interpolation?context=presentation',
      'POST /telemetry/sessions/s1/process/position-interpolation?context=presentation',
      'POST /telemetry/process/alignment',
      'POST /telemetry/sessions/s1/calculate?reference_session_id=s2&reference_lap=2&smoothing_context=presentation&throttle_channel=throttle_pct',
      'POST /telemetry/sessions/s1/calculate/driver-skill?reference_session_id=s2&reference_lap=2&smoothing_context=presentation&throttle_channel=throttle_pct',
    ]);
    await waitFor(() =>
      world.service.requestLines().some((l) => l.startsWith('GET /telemetry/sessions?page=1')),
    );
    await page().click('.modal-close');
    assert.equal(await page().$('.modal-overlay'), null);
  });
});
