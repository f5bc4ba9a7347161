// The dashboard in Chromium against FakeTelemetryService.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { DRIVER, startWorld } from './support/harness.mjs';

const COACH = { email: 'plain-coach@example.test', password: 'coach-pass-2' };

let world;
before(async () => {
  world = await startWorld();
  world.service.addAccount({ ...COACH, can_coach: true, can_drive: false });
});
after(() => world.close());
beforeEach(async () => {
  world.bridge.credentials.clear();
  world.service.sessions.clear();
  await world.goto('/login');
});

async function signIn(account) {
  await world.signIn(account);
  await world.page.waitForURL('**/dashboard');
  await world.page.waitForSelector('.dashboard-grid');
}

const relation = (id, status) => ({
  id,
  coach_user_id: 'c',
  driver_user_id: `d${id}`,
  status,
  access_level: 'view',
});

describe('dashboard', () => {
  test('the five latest sessions, the quick actions, and no invitation request for a driver', async () => {
    for (let i = 1; i <= 7; i++)
      world.service.sessions.addSession({
        id: `s${i}`,
        session_name: `Run ${i}`,
        uploaded_at: `2026-03-0${i}T10:00:00Z`,
      });
    await signIn(DRIVER);
    assert.deepEqual(
      await world.page.$$eval('.session-list-compact .session-name', (e) =>
        e.map((x) => x.textContent),
      ),
      ['Run 7', 'Run 6', 'Run 5', 'Run 4', 'Run 3'],
    );
    assert.equal(
      await world.page.textContent('.session-list-compact li:first-child .session-date'),
      new Date('2026-03-07T10:00:00Z').toLocaleDateString('en-US'),
    );
    assert.deepEqual(
      await world.page.$$eval('.quick-actions a', (e) =>
        e.map((x) => [x.textContent, x.className]),
      ),
      [
        ['Upload VBO File', 'btn btn-primary'],
        ['Set Up MFA', 'btn btn-warning'],
      ],
    );
    const lines = world.service.requestLines();
    assert.ok(lines.includes('GET /telemetry/sessions?limit=5'));
    assert.equal(
      lines.some((l) => l.startsWith('GET /coaches/')),
      false,
    );
  });

  test('a coach sees the pending count; a failed listing shows "No sessions yet", no error', async () => {
    world.service.sessions.reply('GET /coaches/my-drivers', 200, [
      relation('1', 'pending'),
      relation('2', 'pending'),
      relation('3', 'active'),
      relation('4', 'active'),
      relation('5', 'active'),
      relation('6', 'revoked'),
    ]);
    world.service.failNext('/telemetry/sessions', 500, { body: { message: 'Down' } });
    await signIn(COACH);
    await world.page.waitForSelector('text=2 driver(s) waiting for your response');
    assert.equal(await world.page.textContent('.card .text-muted'), 'No sessions yet');
    assert.equal(await world.page.$('.alert-error'), null);
  });
});
