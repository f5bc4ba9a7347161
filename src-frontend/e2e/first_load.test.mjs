// What the page fetches before sign-in: no chart or map code, which comes when its tab is
// first shown.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { DRIVER, startWorld } from './support/harness.mjs';
import { openSession, seedSessions } from './support/sessionFixtures.mjs';

let world;
before(async () => {
  world = await startWorld();
});
after(() => world.close());

// Texts the chart and map libraries write into the page, so present in their code however it
// is minified.
const CHART_CODE = 'recharts-cartesian-grid';
const MAP_CODE = 'leaflet-container';

/** The scripts the page has fetched since the call, by address, with their text. */
function recordScripts(page) {
  const scripts = new Map();
  const pending = [];
  page.on('response', (response) => {
    if (response.request().resourceType() !== 'script') return;
    pending.push(response.text().then((text) => scripts.set(response.url(), text)));
  });
  return async () => {
    await Promise.all(pending);
    return scripts;
  };
}

const carrying = (scripts, marker) =>
  [...scripts].filter(([, text]) => text.includes(marker)).map(([url]) => url);

test('the sign-in page loads no chart or map code; the tabs fetch theirs when shown', async () => {
  const page = world.page;
  const scripts = recordScripts(page);
  await world.goto('/login');
  await page.waitForSelector('#email');
  const beforeSignIn = await scripts();
  assert.ok(beforeSignIn.size > 0, 'the page script was not seen');
  assert.deepEqual(carrying(beforeSignIn, CHART_CODE), []);
  assert.deepEqual(carrying(beforeSignIn, MAP_CODE), []);

  await world.signIn(DRIVER);
  await page.waitForURL('**/dashboard');
  seedSessions(world.service.sessions);
  await openSession(page, 's1');
  await page.click('.tab-nav .tab:text-is("Charts")');
  await page.waitForSelector('.recharts-surface');
  await page.click('.tab-nav .tab:text-is("Track Map")');
  await page.waitForSelector('.leaflet-container');
  const shown = await scripts();
  assert.equal(carrying(shown, CHART_CODE).length, 1);
  assert.equal(carrying(shown, MAP_CODE).length, 1);
});
