// The session page in Chromium against FakeTelemetryService: a finding's "show on track map" in
// the Analysis tab opens the Track Map tab on the finding's lap with the finding drawn selected,
// and leaving the map lets the finding go.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ADMIN, startWorld, waitFor } from './support/harness.mjs';
import { openSession, seedSessions } from './support/sessionFixtures.mjs';

let world;
before(async () => {
  world = await startWorld();
  await world.goto('/login');
  await world.signIn(ADMIN);
  await world.page.waitForURL('**/dashboard');
  await world.page.waitForSelector('.sidebar .user-email');
});
after(() => world.close());

const page = () => world.page;
const texts = (selector) => page().$$eval(selector, (els) => els.map((e) => e.textContent));
const tab = (name) => page().click(`.tab-nav .tab:text-is("${name}")`);
const activeTab = () => page().textContent('.tab-nav .tab.active');
const active = (row) => texts(`${row} .lap-btn.active`);
/** The map panel's line naming the lap, sector and sub-sector, and its highlights line. */
const mapLines = async () => {
  const lines = await texts('.admin-debug-panel > div');
  return [lines[1], lines.find((l) => l.startsWith('Finding highlights'))];
};
// The stretch of a finding drawn on the map, by its severity's colour; the selected one is wider.
const stretchWidths = (colour) =>
  page().$$eval(`.leaflet-overlay-pane path[stroke="${colour}"][stroke-linecap="round"]`, (els) =>
    els.map((e) => e.getAttribute('stroke-width')),
  );
const WARNING = '#f59e0b';
const SUGGESTION = '#eab308';
const pulses = () => page().locator('.leaflet-marker-pane div[style*="trackmap-pulse"]').count();

describe('show on map from the Analysis tab', () => {
  test('opens the map on the finding’s lap with it selected, and leaving the map drops it', async () => {
    seedSessions(world.service.sessions);
    world.service.analysis.addResult('s1', {
      id: 'r1',
      completed_at: '2026-03-02T10:00:00Z',
      findings: [
        {
          id: 'f-brake',
          category: 'braking',
          severity: 'warning',
          title: 'Late braking into Turn 1',
          description: 'You brake 8 m later than the benchmark.',
          quantified_gain: null,
          affected_laps: [1],
          data_references: [{ channel: 'speed', start_distance: 20, end_distance: 60 }],
          transition_references: [
            {
              scope_name: 'Turn 1',
              lap_number: 1,
              from_phase: 'throttle',
              to_phase: 'brake',
              driver_station_s: 38,
              reference_station_s: 30,
            },
          ],
        },
        {
          id: 'f-exit',
          category: 'exit',
          severity: 'suggestion',
          title: 'Early throttle',
          description: 'Open the throttle sooner.',
          quantified_gain: null,
          data_references: [{ channel: 'throttle_pct', start_distance: 70, end_distance: 90 }],
        },
      ],
    });
    await openSession(page(), 's1');
    await page().waitForSelector('.page-header h1:text("Morning Run")');

    // On the map first, on the best lap with a sector and a sub-sector chosen.
    await tab('Track Map');
    await page().waitForSelector('.track-map-container .leaflet-container');
    await page().click('.sector-selector:not(.sub-sector-selector) .lap-btn:text-is("S1")');
    await page().click('.sub-sector-selector .lap-btn:text-is("T1")');
    await waitFor(
      async () => (await mapLines())[0] === 'Selected lap: 2 | Sector: S1 | Sub-Sector: T1',
    );

    await tab('Analysis');
    await page().click('.finding-header:has-text("Late braking into Turn 1")');
    await page().click('.finding-card.expanded button:text-is("📍 Show on track map")');

    assert.equal(await activeTab(), 'Track Map');
    await page().waitForSelector('.track-map-container .leaflet-container');
    const [lap, ...others] = await active('.lap-selector');
    assert.match(lap, /^L1 /);
    assert.deepEqual(others, []);
    assert.deepEqual(await active('.sector-selector:not(.sub-sector-selector)'), ['All Sectors']);
    assert.deepEqual(await active('.sub-sector-selector'), ['All Sub-Sectors']);
    await waitFor(async () => {
      const [scope, highlights] = await mapLines();
      return (
        scope === 'Selected lap: 1 | Sector: all | Sub-Sector: all' &&
        highlights === 'Finding highlights: 2 | Selected: f-brake'
      );
    });
    // The finding's stretch is drawn selected beside the other one, with its pulsing marks at
    // the driver's and the benchmark's transitions and the gap line between them.
    await waitFor(async () => (await stretchWidths(WARNING)).join() === '8');
    assert.deepEqual(await stretchWidths(SUGGESTION), ['5']);
    await waitFor(async () => (await pulses()) === 2);
    const dashes = await page().$$eval('.leaflet-overlay-pane path', (els) =>
      els.map((e) => e.getAttribute('stroke-dasharray')),
    );
    assert.ok(dashes.includes('4 4'), 'the gap line is drawn');

    // Another tab lets the finding go: back on the map, nothing is selected.
    await tab('Timing');
    assert.equal(await activeTab(), 'Timing');
    await tab('Track Map');
    await page().waitForSelector('.track-map-container .leaflet-container');
    await waitFor(async () => (await mapLines())[1] === 'Finding highlights: 2');
    // the lap stays as show-on-map left it
    assert.equal((await mapLines())[0], 'Selected lap: 1 | Sector: all | Sub-Sector: all');
    await waitFor(async () => (await stretchWidths(WARNING)).join() === '5');
    assert.deepEqual(await stretchWidths(SUGGESTION), ['5']);
    assert.equal(await pulses(), 0);
    assert.ok(
      world.consoleLines.every((l) => !l.startsWith('pageerror')),
      world.consoleLines.join('\n'),
    );
  });
});
