import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ADMIN, COACH_WITH_MFA, DRIVER, startWorld, waitFor } from './support/harness.mjs';

let world;
before(async () => {
  world = await startWorld();
});
after(() => world.close());
beforeEach(async () => {
  world.bridge.credentials.clear();
  world.service.coaching.clear();
  world.service.sessions.clear();
  world.service.log.length = 0;
});

const lines = () => world.service.requestLines().filter((l) => /coach/.test(l));
const texts = (selector) => world.page.$$eval(selector, (els) => els.map((e) => e.textContent));
// Answers the next blocking dialog and remembers its text.
function nextDialog(accept) {
  return new Promise((resolve) =>
    world.page.once('dialog', async (dialog) => {
      const message = dialog.message();
      await (accept ? dialog.accept() : dialog.dismiss());
      resolve(message);
    }),
  );
}

async function signedInAt(account, path) {
  await world.goto('/login');
  await world.signIn(account);
  await world.page.waitForSelector('.sidebar .user-email');
  await world.goto(path);
}

describe('my coaches', () => {
  test('rows by status; default, access level and revocation of an active coach', async () => {
    const { page, service } = world;
    const active = service.coaching.addRelationship({ coach: ADMIN.email, driver: DRIVER.email });
    service.coaching.addRelationship({
      coach: COACH_WITH_MFA.email,
      driver: DRIVER.email,
      status: 'pending',
    });
    await signedInAt(DRIVER, '/my-coaches');
    await page.waitForSelector('.data-table');
    assert.deepEqual(await texts('.data-table tbody td:first-child'), [
      ADMIN.email,
      COACH_WITH_MFA.email,
    ]);
    assert.deepEqual(await texts('.data-table .badge'), ['active', 'pending']);
    // A pending invitation cannot be changed here.
    assert.equal(await page.$$eval('.data-table tbody tr:nth-child(2) button', (b) => b.length), 0);

    await page.click('text=Set Default');
    await page.waitForSelector('.data-table button.btn-primary:text-is("Default")');
    assert.ok(lines().includes('PUT /coaches/default'));
    assert.deepEqual(service.requests('/coaches/default')[0].body, {
      coach_user_id: active.coach_user_id,
    });

    await page.selectOption('.inline-select', 'full');
    await waitFor(async () => (await texts('.data-table tbody td:nth-child(3)'))[0] === 'full');
    assert.deepEqual(service.requests(`/coaches/access/${active.id}`)[0].body, {
      access_level: 'full',
    });
    // A refused change shows no message, and the select goes on showing the stored level.
    service.failNext(`/coaches/access/${active.id}`, 403, { body: { message: 'Not your coach' } });
    const shown = [];
    const remember = (dialog) => shown.push(dialog.message());
    page.on('dialog', remember);
    // The failure is written to the console once the page has handled it.
    const handled = page.waitForEvent('console', (m) => m.text().startsWith('[MyCoachesPage]'));
    await page.selectOption('.inline-select', 'view');
    await handled;
    page.off('dialog', remember);
    assert.deepEqual(shown, []);
    assert.equal(await page.inputValue('.inline-select'), 'full');

    const refused = nextDialog(false);
    await page.click('text=Revoke');
    assert.equal(await refused, "Revoke this coach's access?");
    assert.ok(!lines().some((l) => l.startsWith('DELETE')), 'a refused revocation sends nothing');
    const confirmed = nextDialog(true);
    await page.click('text=Revoke');
    await confirmed;
    await waitFor(async () => (await texts('.data-table .badge'))[0] === 'revoked');
    assert.ok(lines().includes(`DELETE /coaches/access/${active.id}`));
    assert.equal(await page.$$eval('button:text-is("Revoke")', (b) => b.length), 0);
  });

  test('the invite dialog checks the address, sends it and keeps the level for next time', async () => {
    const { page, service } = world;
    await signedInAt(DRIVER, '/my-coaches');
    await page.waitForSelector('.empty-state');
    assert.equal(await page.textContent('.empty-state h3'), 'No coaches yet');

    await page.click('text=Invite Coach');
    await page.click('text=Send Invite');
    assert.equal(
      service.requests('/coaches/invite').length,
      0,
      'the form check stops an empty address',
    );
    await page.fill('#coachEmail', COACH_WITH_MFA.email);
    await page.selectOption('#accessLevel', 'annotate');
    await page.click('text=Send Invite');
    await page.waitForSelector('.modal-overlay', { state: 'detached' });
    assert.deepEqual(service.requests('/coaches/invite')[0].body, {
      coach_email: COACH_WITH_MFA.email,
      access_level: 'annotate',
    });
    await page.waitForSelector('.data-table .badge:text-is("pending")');

    await page.click('text=Invite Coach');
    assert.equal(await page.inputValue('#coachEmail'), '');
    assert.equal(await page.inputValue('#accessLevel'), 'annotate');
    await page.fill('#coachEmail', 'nobody@example.test');
    await page.click('text=Send Invite');
    await page.waitForSelector('.alert-error');
    assert.equal(await page.textContent('.alert-error'), 'No coach with this email');
    assert.ok(await page.isVisible('.modal-overlay'), 'the dialog stays open after a failure');
  });

  test('a failed load stays told after a later success', async () => {
    const { page, service } = world;
    const coach = service.addAccount({
      email: 'later-coach@example.test',
      password: 'x-pass-1234',
      can_coach: true,
    });
    service.failNext('/coaches/my-coaches', 500, { body: { message: 'Coaches unavailable' } });
    await signedInAt(DRIVER, '/my-coaches');
    await page.waitForSelector('.alert-error:text-is("Coaches unavailable")');
    await page.click('text=Invite Coach');
    await page.fill('#coachEmail', coach.email);
    await page.click('text=Send Invite');
    await page.waitForSelector(`.data-table tr:has-text("${coach.email}")`);
    assert.equal(await page.textContent('.alert-error'), 'Coaches unavailable');
  });
});

describe('coach panel', () => {
  test('accepting and declining invitations, browsing a driver, allocating a session', async () => {
    const { page, service } = world;
    const driver = service.accounts.get(DRIVER.email);
    const invite = service.coaching.addRelationship({
      coach: ADMIN.email,
      driver: DRIVER.email,
      status: 'pending',
      access_level: 'annotate',
    });
    const other = service.coaching.addRelationship({
      coach: ADMIN.email,
      driver: COACH_WITH_MFA.email,
      status: 'pending',
    });
    service.sessions.addSession({ session_name: 'Driver lap day', owner_user_id: driver.id });
    const own = service.sessions.addSession({ session_name: 'Coach demo', owner_user_id: 'admin' });
    await signedInAt(ADMIN, '/coach');
    await page.waitForSelector('.invite-item');
    assert.deepEqual(await texts('.invite-email'), [DRIVER.email, COACH_WITH_MFA.email]);
    assert.equal(
      await page.textContent('.driver-list .text-muted'),
      'No drivers have granted you access yet.',
    );
    assert.ok(await page.$eval('button:text-is("Allocate")', (b) => b.disabled));
    assert.equal(
      await page.getAttribute('button:text-is("Allocate")', 'title'),
      'No active drivers to allocate to',
    );
    assert.ok(service.requestLines().includes('GET /telemetry/sessions?limit=100'));

    await page.click(`.invite-item:has-text("${COACH_WITH_MFA.email}") >> text=Decline`);
    await waitFor(async () => (await texts('.invite-email')).length === 1);
    assert.ok(lines().includes(`DELETE /coaches/access/${other.id}`));

    await page.click('.invite-item >> text=Accept');
    await page.waitForSelector('.driver-item');
    assert.equal(await page.$('.invite-list'), null, 'the card goes with the last invitation');
    assert.ok(lines().includes(`POST /coaches/accept/${invite.id}`));

    await page.click('.driver-item');
    await page.waitForSelector('.driver-sessions .data-table');
    assert.ok(await page.$eval('.driver-item', (b) => b.classList.contains('active')));
    assert.deepEqual(await texts('.driver-sessions .data-table tbody td:first-child'), [
      'Driver lap day',
    ]);

    await page.click('.card tr:has-text("Coach demo") button:text-is("Allocate")');
    assert.equal(await page.textContent('.modal-header h3'), 'Allocate: Coach demo');
    assert.ok(
      await page.$eval('.modal-body .btn-primary', (b) => b.disabled),
      'no driver chosen yet',
    );
    await page.selectOption('#allocate-driver', driver.id);
    await page.click('.modal-body .btn-primary');
    await page.waitForSelector('.modal-overlay', { state: 'detached' });
    assert.deepEqual(service.requests(`/coaches/sessions/${own.id}/allocate`)[0].body, {
      driver_user_id: driver.id,
    });
    await page.waitForSelector('.card tr:has-text("Coach demo") button:text-is("Reassign")');
    assert.deepEqual(await texts('.card .data-table .badge-neutral'), [DRIVER.email]);
  });

  test('a driver whose sessions are refused shows none; an allocation failure stays in the dialog', async () => {
    const { page, service } = world;
    service.coaching.addRelationship({ coach: ADMIN.email, driver: DRIVER.email });
    const own = service.sessions.addSession({ session_name: 'Coach demo' });
    await signedInAt(ADMIN, '/coach');
    await page.waitForSelector('.driver-item');
    service.failNext(`/coach/drivers/${service.accounts.get(DRIVER.email).id}/sessions`, 403, {
      body: { message: 'No access' },
    });
    await page.click('.driver-item');
    await page.waitForSelector('.driver-sessions >> text=No sessions available.');

    service.failNext(`/coaches/sessions/${own.id}/allocate`, 409, {
      body: { message: 'Session already shared' },
    });
    await page.click('.card button:text-is("Allocate")');
    await page.selectOption('#allocate-driver', service.accounts.get(DRIVER.email).id);
    await page.click('.modal-body .btn-primary');
    await page.waitForSelector('.modal-body .alert-error');
    assert.equal(await page.textContent('.modal-body .alert-error'), 'Session already shared');
    await page.click('text=Cancel');
    await page.waitForSelector('.modal-overlay', { state: 'detached' });
    assert.equal(await page.textContent('.card .data-table td:nth-child(4)'), '—');
  });
});
