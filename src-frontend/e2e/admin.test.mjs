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
  world.service.log.length = 0;
});

const texts = (selector) => world.page.$$eval(selector, (els) => els.map((e) => e.textContent));
const adminLines = () => world.service.requestLines().filter((l) => l.includes(' /admin/'));
const dialogs = [];
// Answers the blocking dialogs in turn with the given choices (true accepts).
function answerDialogs(...choices) {
  world.page.removeAllListeners('dialog');
  world.page.on('dialog', async (dialog) => {
    dialogs.push(dialog.message());
    await (choices.shift() ? dialog.accept() : dialog.dismiss());
  });
}

async function console_(path = '/admin') {
  await world.goto('/login');
  await world.signIn(ADMIN);
  await world.page.waitForSelector('.sidebar .user-email');
  await world.goto(path);
}

describe('administration console', () => {
  test('statistics, the users list with search and filter, and current usage', async () => {
    const { page, service } = world;
    service.coaching.setUserFields(COACH_WITH_MFA.email, { is_active: false, usage: undefined });
    service.coaching.setUserFields(DRIVER.email, {
      usage: { sessions_count: 4, llm_analyses_count: 2 },
    });
    await console_();
    await page.waitForSelector('.stats-grid');
    assert.deepEqual(await texts('.stat-label'), [
      'Total Users',
      'Active Users',
      'Suspended',
      'Total Sessions',
      'Analyses (Period)',
    ]);
    assert.deepEqual((await texts('.stat-value')).slice(0, 3), ['3', '2', '1']);
    assert.deepEqual(await texts('.admin-kv strong'), ['3', '1']);

    await page.click('.tab:text-is("Users")');
    await page.waitForSelector('.data-table tbody tr');
    assert.equal(await page.textContent('.tab-content p.text-muted'), '3 users found');
    assert.ok(adminLines().includes('GET /admin/users?page=1&limit=20'));
    const suspended = page.locator(`tr:has-text("${COACH_WITH_MFA.email}")`);
    assert.ok((await suspended.getAttribute('class')).includes('row-suspended'));
    assert.deepEqual(await suspended.locator('.role-mini-pill').allTextContents(), [
      'Driver',
      'Coach',
    ]);
    assert.equal(await suspended.locator('td:nth-child(4)').textContent(), '✓');

    await page.fill('.admin-filter-input', 'driver');
    await waitFor(async () => (await texts('.data-table tbody tr')).length === 1);
    assert.ok(adminLines().includes('GET /admin/users?page=1&limit=20&search=driver'));
    assert.equal(await page.textContent('.tab-content p.text-muted'), '1 user found');
    await page.selectOption('.admin-filters select', 'false');
    await page.waitForSelector('text=0 users found');
    assert.ok(
      adminLines().includes('GET /admin/users?page=1&limit=20&search=driver&is_active=false'),
    );
    await page.click('text=Reset');
    await page.waitForSelector('text=3 users found');
    // A failed load keeps the rows and the count shown before, under its error line.
    service.failNext('/admin/users', 500, { body: { message: 'Internal error' } });
    await page.fill('.admin-filter-input', 'nobody');
    await page.waitForSelector('.alert-error:text-is("Internal error")');
    assert.equal(await page.textContent('.tab-content p.text-muted'), '3 users found');
    assert.equal((await texts('.data-table tbody tr')).length, 3);
    await page.click('text=Reset');
    await page.waitForSelector('text=3 users found');
    assert.equal(await page.locator('.alert-error').count(), 0);

    await page.click('.tab:text-is("Usage")');
    await page.waitForSelector('text=Current Period Usage (All Users)');
    assert.deepEqual(await texts('.data-table tbody td:nth-child(-n+3)'), [DRIVER.email, '2', '4']);
  });

  test('the user detail: role switch, suspension with its question, usage history', async () => {
    const { page, service } = world;
    service.coaching.setUserFields(COACH_WITH_MFA.email, {
      is_active: true,
      email_confirmed: false,
    });
    service.coaching.setUsageHistory(COACH_WITH_MFA.email, [
      {
        id: 'h1',
        period_start: '2026-11-01T00:00:00Z',
        period_end: '2026-11-30T23:59:59Z',
        llm_analyses_count: 5,
        sessions_count: 9,
        updated_at: '2026-11-30T12:00:00Z',
      },
    ]);
    const coachId = service.accounts.get(COACH_WITH_MFA.email).id;
    await console_();
    await page.click('.tab:text-is("Users")');
    await page.click(`tr:has-text("${COACH_WITH_MFA.email}") >> text=View`);
    await page.waitForSelector('.admin-user-banner');
    assert.equal(await page.textContent('.admin-user-email'), COACH_WITH_MFA.email);
    assert.deepEqual(await texts('.admin-user-badges .badge'), [
      'active',
      'driver',
      'coach',
      'MFA',
      'unverified',
    ]);
    assert.deepEqual(await texts('.admin-action-group:last-of-type button'), [
      '⏸ Suspend Account',
      '🔓 Reset MFA',
      '📧 Resend Confirmation',
      '🗑 Delete User',
    ]);

    await page.click('text=✓ Can Coach');
    await page.waitForSelector('text=✗ Cannot Coach');
    assert.deepEqual(
      service.requests(`/admin/users/${coachId}`).find((e) => e.method === 'PATCH').body,
      {
        can_coach: false,
      },
    );

    answerDialogs(false);
    await page.click('text=⏸ Suspend Account');
    await waitFor(
      () => dialogs.at(-1) === 'Suspend this user? They will be blocked from logging in.',
    );
    assert.ok(!adminLines().some((l) => l.endsWith('/suspend')), 'refused: nothing sent');
    answerDialogs(true);
    await page.click('text=⏸ Suspend Account');
    await page.waitForSelector('text=▶ Reactivate Account');
    assert.equal((await texts('.admin-user-badges .badge'))[0], 'suspended');
    assert.ok(adminLines().includes(`POST /admin/users/${coachId}/suspend`));
    await page.click('text=▶ Reactivate Account');
    await page.waitForSelector('text=⏸ Suspend Account');

    await page.click('text=Usage History');
    await page.waitForSelector('.admin-detail-section .data-table');
    assert.deepEqual(await texts('.admin-detail-section tbody td:nth-child(3)'), ['5']);
    await page.click('text=Profile & Actions');
    await page.click('text=Usage History');
    await page.waitForSelector('.admin-detail-section .data-table');
    assert.equal(
      adminLines().filter((l) => l === `GET /admin/users/${coachId}/usage-history`).length,
      2,
    );
    // A failed load shows no history, not the one the earlier load brought.
    service.failNext(`/admin/users/${coachId}/usage-history`, 500);
    await page.click('text=Profile & Actions');
    await page.click('text=Usage History');
    await page.waitForSelector('text=No usage history.');
    assert.equal(await page.locator('.admin-detail-section .data-table').count(), 0);
    await page.click('.modal-close');
    await page.waitForSelector('.admin-user-modal', { state: 'detached' });
  });

  test('deleting a user asks twice, closes the dialog and never loads the deleted user', async () => {
    const { page, service } = world;
    const doomed = service.addAccount({ email: 'leaving@example.test', password: 'x-pass-1234' });
    await console_();
    await page.click('.tab:text-is("Users")');
    await page.click(`tr:has-text("${doomed.email}") >> text=View`);
    await page.waitForSelector('.admin-user-banner');

    answerDialogs(false);
    await page.click('text=🗑 Delete User');
    await waitFor(
      () => dialogs.at(-1) === `Permanently delete user ${doomed.email}? This cannot be undone.`,
    );
    answerDialogs(true, false);
    await page.click('text=🗑 Delete User');
    await waitFor(
      () => dialogs.at(-1) === 'Are you absolutely sure? All user data will be removed.',
    );
    assert.ok(!adminLines().some((l) => l.startsWith('DELETE')), 'either refusal sends nothing');

    answerDialogs(true, true);
    const before = adminLines().length;
    await page.click('text=🗑 Delete User');
    await page.waitForSelector('.admin-user-modal', { state: 'detached' });
    await waitFor(async () => !(await texts('.data-table tbody td')).includes(doomed.email));
    const after = adminLines().slice(before);
    assert.equal(after[0], `DELETE /admin/users/${doomed.id}`);
    assert.ok(
      !after.includes(`GET /admin/users/${doomed.id}`),
      'the deleted user is not loaded again',
    );
    assert.equal(await page.$('text=Failed to load user'), null);
    page.removeAllListeners('dialog');
  });

  test("a failed action alerts the service's text and leaves the user as shown", async () => {
    const { page, service } = world;
    const driverId = service.accounts.get(DRIVER.email).id;
    await console_();
    await page.click('.tab:text-is("Users")');
    await page.click(`tr:has-text("${DRIVER.email}") >> text=View`);
    await page.waitForSelector('.admin-user-banner');
    service.failNext(`/admin/users/${driverId}`, 409, { body: { message: 'Role change refused' } });
    answerDialogs(true);
    await page.click('text=✓ Can Drive');
    await waitFor(() => dialogs.at(-1) === 'Role change refused');
    assert.ok(await page.isVisible('text=✓ Can Drive'));
    page.removeAllListeners('dialog');
  });
});
