// The session page in Chromium against FakeTelemetryService: the assign-coach dropdown, the
// administrators' panels, the Track Map tab and the Video tab's folder choice in the shell.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ADMIN, COACH_WITH_MFA, DRIVER, startWorld, waitFor } from './support/harness.mjs';
import { openSession, seedSessions } from './support/sessionFixtures.mjs';

let world;
before(async () => {
  world = await startWorld();
});
after(() => world.close());

const page = () => world.page;
const fake = () => world.service.sessions;

async function signIn(account) {
  world.bridge.credentials.clear();
  await world.goto('/login');
  await page().evaluate(() => {
    for (const key of Object.keys(localStorage))
      if (key.startsWith('vboDir:')) localStorage.removeItem(key);
  });
  await world.signIn(account);
  await page().waitForURL('**/dashboard');
  await page().waitForSelector('.sidebar .user-email');
}

beforeEach(() => {
  fake().clear();
  world.service.coaching.clear();
  world.bridge.dialogAnswers.length = 0;
});

const texts = (selector) => page().$$eval(selector, (els) => els.map((e) => e.textContent));
const tab = (name) => page().click(`.tab-nav .tab:text-is("${name}")`);
const panelLines = () => texts('.admin-debug-panel > div');
/** The next alert's text, accepted. */
const nextAlert = () =>
  new Promise((resolve) =>
    page().once('dialog', (dialog) => {
      resolve(dialog.message());
      void dialog.accept();
    }),
  );

async function openSeeded(account, extra) {
  await signIn(account);
  seedSessions(fake(), extra);
  await openSession(page(), 's1');
  await page().waitForSelector('.page-header h1:text("Morning Run")');
}

describe('assign coach', () => {
  test('lists active coaches anew at each opening, assigns, and stays open on failure', async () => {
    await openSeeded(DRIVER);
    world.service.coaching.addRelationship({ coach: COACH_WITH_MFA.email, driver: DRIVER.email });
    world.service.coaching.addRelationship({
      coach: ADMIN.email,
      driver: DRIVER.email,
      status: 'pending',
    });
    const listing = () => world.service.requests('/coaches/my-coaches').length;
    const button = '.coach-assign > button';
    assert.equal(await page().textContent(button), 'Assign Coach');

    // while the list is on its way the dropdown reads "No active coaches"
    const release = world.service.holdNext('/coaches/my-coaches');
    await page().click(button);
    await page().waitForSelector('.dropdown .dropdown-empty:text-is("No active coaches")');
    release();
    await page().waitForSelector('.dropdown .dropdown-item');
    assert.deepEqual(await texts('.dropdown .dropdown-item'), [COACH_WITH_MFA.email]);
    await page().click(button);
    assert.equal(await page().$('.dropdown'), null);

    // a failed listing leaves the list empty
    world.service.failNext('/coaches/my-coaches', 403, { body: { message: 'No' } });
    await page().click(button);
    await waitFor(async () => listing() === 2);
    await page().waitForSelector('.dropdown-empty');
    await page().click(button);

    await page().click(button);
    await page().waitForSelector('.dropdown .dropdown-item');
    assert.equal(listing(), 3);
    world.service.failNext('/coaches/sessions/s1/assign', 403, { body: { message: 'Forbidden' } });
    const alert = nextAlert();
    await page().click('.dropdown-item');
    assert.equal(
      await alert,
      'Access denied. You do not have permission to assign a coach to this session.',
    );
    await page().waitForSelector('.dropdown-item:not([disabled])');

    await page().click('.dropdown-item');
    await page().waitForSelector('.dropdown', { state: 'detached' });
    const coachId = world.service.accounts.get(COACH_WITH_MFA.email).id;
    const assigns = world.service.requests('/coaches/sessions/s1/assign');
    assert.deepEqual(
      assigns.map((e) => [e.method, e.status, e.body]),
      [
        ['POST', 403, { coach_user_id: coachId }],
        ['POST', 200, { coach_user_id: coachId }],
      ],
    );
    assert.equal(fake().records.get('s1').assigned_coach_user_id, coachId);
  });
});

describe('administrators’ panels', () => {
  test('timing, charts and map describe what each tab works from', async () => {
    await openSeeded(ADMIN, { reference_session_id: 'b1', reference_lap: 1 });
    await page().waitForSelector('.benchmark-lap-summary');
    await tab('Timing');
    await page().waitForSelector('.timing-table');
    assert.deepEqual(await panelLines(), [
      '🔧 Debug (Timing)',
      'Laps: 2 (after outlier filter) | Sectors: S1, S2',
      'Lap times: L1=62000ms, L2=60000ms',
      'Committed benchmark: b1 L1',
      'Pending benchmark: b1 L1',
      'Dirty: false | DataVersion: 0',
    ]);

    await tab('Charts');
    const charts = [
      '🔧 Debug (Charts)',
      'Selected channels: speed',
      'Selected lap: 2 | Sector: all | Sub-Sector: all',
      'Session points: 11 | Ref points: 11',
      'Benchmark session: b1 L1',
      'Data: React Query cached | Debounce: 400ms',
    ];
    await waitFor(async () => (await panelLines()).join('\n') === charts.join('\n'));

    await tab('Track Map');
    const map = [
      '🔧 Debug (Track Map)',
      'Selected lap: 2 | Sector: all | Sub-Sector: all',
      'Hierarchy: S1→[T1,T2] | S2→[]',
      'Path count: 2 | Total points: 22',
      'Transition markers: 2 (driver: 1, ref: 1)',
      'Finding highlights: 0',
      'Data: React Query cached | Debounce: 400ms',
    ];
    await waitFor(async () => (await panelLines()).join('\n') === map.join('\n'));
    await page().click('.sector-selector .lap-btn:text-is("S1")');
    await waitFor(
      async () => (await panelLines())[1] === 'Selected lap: 2 | Sector: S1 | Sub-Sector: all',
    );
  });
});

describe('track map tab', () => {
  test('the lap and the benchmark lap, with transitions only while a lap is selected', async () => {
    await openSeeded(DRIVER, { reference_session_id: 'b1', reference_lap: 1 });
    await tab('Track Map');
    await page().waitForSelector('.track-map-container .leaflet-container');
    // Leaflet draws each line when its data arrives, so lines are compared in sorted order
    const lines = async () =>
      (
        await page().$$eval('.leaflet-overlay-pane path[fill="none"]', (els) =>
          els.map((e) => [e.getAttribute('stroke'), e.getAttribute('stroke-dasharray')]),
        )
      ).sort();
    const overlays = () =>
      page().$$eval('.leaflet-control-layers-overlays label', (els) =>
        els.map((e) => e.textContent.trim()),
      );
    await waitFor(async () => (await overlays()).length === 3);
    assert.deepEqual(await overlays(), [
      'Start / End / Direction',
      'Driver Transitions',
      'Reference Transitions',
    ]);
    // the best lap (L2) in the first lap colour, the benchmark grey and dashed
    assert.deepEqual(await lines(), [
      ['#3b82f6', null],
      ['#9ca3af', '8 4'],
    ]);
    // the filled driver transition (red: braking) and the hollow benchmark one
    const circles = await page().$$eval('.leaflet-overlay-pane path[stroke="#ef4444"]', (els) =>
      els.map((e) => e.getAttribute('fill-opacity')),
    );
    assert.deepEqual(circles.sort(), ['0', '0.9']);
    assert.match(await page().textContent('.track-map-legend'), /Driver transition \(filled\)/);
    assert.equal(await page().$('.admin-debug-panel'), null);

    await page().click('.lap-selector .lap-btn:text-is("All Laps")');
    await waitFor(async () => (await overlays()).join() === 'Start / End / Direction');
    await waitFor(async () => (await lines()).length === 3);
    assert.deepEqual(await lines(), [
      ['#3b82f6', null],
      ['#9ca3af', '8 4'],
      ['#ef4444', null],
    ]);
    assert.doesNotMatch(await page().textContent('.track-map-legend'), /transition/);
  });

  test('a session without track points shows the map’s empty state', async () => {
    await signIn(DRIVER);
    fake().addSession({ id: 's1', session_name: 'Morning Run' });
    await openSession(page(), 's1');
    await tab('Track Map');
    await page().waitForSelector('text=No track path data available for this session.');
    assert.equal(await page().$('.filter-selectors'), null);
  });
});

describe('video folders in the shell', () => {
  const SESSION_ALERT = 'text=Set the session VBO directory to auto-load the session video.';
  const BENCHMARK_ALERT =
    "text=Set the benchmark VBO directory to auto-load the benchmark video (if it's in a different folder).";
  const folderLine = (label) => page().textContent(`div:text-matches("^${label} VBO dir: ")`);
  const stored = (id) => page().evaluate((key) => localStorage.getItem(key), `vboDir:${id}`);

  test('folders chosen in the dialog are shown, stored, and read again by a new page', async () => {
    await openSeeded(DRIVER, { reference_session_id: 'b1', reference_lap: 1 });
    await tab('Video');
    await page().waitForSelector(SESSION_ALERT);
    await page().waitForSelector(BENCHMARK_ALERT);

    world.bridge.dialogAnswers.push({ error: 'no display' }, null, '/home/driver/runs');
    await page().click('button:text-is("📂 Set Session VBO Directory")');
    await waitFor(async () =>
      world.consoleLines.some((l) => l === 'Failed to select VBO directory: no display'),
    );
    await page().click('button:text-is("📂 Set Session VBO Directory")');
    await waitFor(async () => world.bridge.dialogAnswers.length === 1);
    await page().click('button:text-is("📂 Set Session VBO Directory")');
    assert.equal(await folderLine('Session'), 'Session VBO dir: /home/driver/runs' + 'Change');
    assert.equal(await stored('s1'), '/home/driver/runs');
    const dialogs = world.bridge.calls.filter((c) => c.cmd === 'plugin:dialog|open');
    assert.deepEqual(
      dialogs.map((c) => c.args.options),
      Array(3).fill({ multiple: false, directory: true }),
    );

    world.bridge.dialogAnswers.push({ error: 'gone' }, '/media/pro');
    await page().click('button:text-is("📂 Set Benchmark VBO Directory")');
    await waitFor(async () =>
      world.consoleLines.some((l) => l === 'Failed to select benchmark VBO directory: gone'),
    );
    await page().click('button:text-is("📂 Set Benchmark VBO Directory")');
    assert.equal(await folderLine('Benchmark'), 'Benchmark VBO dir: /media/proChange');
    assert.equal(await stored('b1'), '/media/pro');
    assert.equal(await page().$(SESSION_ALERT), null);

    world.bridge.dialogAnswers.push('/home/driver/other');
    await page().click('div:text-matches("^Session VBO dir") button:text-is("Change")');
    await waitFor(async () => (await stored('s1')) === '/home/driver/other');
    assert.equal(await folderLine('Session'), 'Session VBO dir: /home/driver/otherChange');

    // a new page reads the stored folders
    await world.goto('/sessions/s1');
    await tab('Video');
    assert.equal(await folderLine('Session'), 'Session VBO dir: /home/driver/otherChange');
    assert.equal(await folderLine('Benchmark'), 'Benchmark VBO dir: /media/proChange');
  });

  test('without a benchmark only the session folder is offered', async () => {
    await openSeeded(DRIVER);
    await tab('Video');
    await page().waitForSelector(SESSION_ALERT);
    assert.equal(await page().$(BENCHMARK_ALERT), null);
    assert.equal(await page().$('text=Benchmark VBO dir:'), null);
  });
});
