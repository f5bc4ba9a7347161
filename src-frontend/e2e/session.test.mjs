import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { FAKE_TOTP_CODE } from './fake-service/server.mjs';
import { ADMIN, DRIVER, pathOf, startWorld, waitFor } from './support/harness.mjs';

let world;
before(async () => {
  world = await startWorld();
});
after(() => world.close());
beforeEach(async () => {
  world.bridge.credentials.clear();
  await world.goto('/login');
  world.service.log.length = 0;
  world.service.wsLog.length = 0;
});

async function signedIn(account = DRIVER) {
  await world.goto('/login');
  await world.signIn(account);
  await world.page.waitForURL('**/dashboard');
  await world.page.waitForSelector('.sidebar .user-email');
  world.service.log.length = 0;
}

/** Client-side navigation, as a link would do it, without reloading the page. */
const navigate = (path) =>
  world.page.evaluate((p) => {
    history.pushState({}, '', p);
    dispatchEvent(new PopStateEvent('popstate'));
  }, path);

describe('guards', () => {
  test('a start at "/" while signed out ends on /login; signed in it ends on /dashboard', async () => {
    await world.goto('/');
    await world.page.waitForURL('**/login');
    await signedIn();
    await world.goto('/');
    await world.page.waitForURL('**/dashboard');
    await world.page.waitForSelector('.sidebar .user-email');
  });

  test('a signed-in user without the admin role who opens /admin lands on /dashboard', async () => {
    await signedIn();
    await navigate('/admin');
    await world.page.waitForURL('**/dashboard');
    await world.page.waitForSelector('.sidebar .user-email');
    assert.equal(await world.page.$('text=Admin'), null);
  });

  test('an administrator reaches /admin; the active entry follows the path below it', async () => {
    await signedIn(ADMIN);
    await navigate('/admin');
    await world.page.waitForSelector('.page h1:text("Admin")');
    await navigate('/sessions/42');
    await world.page.waitForSelector('.nav-item.active');
    assert.equal(await world.page.textContent('.nav-item.active'), 'Sessions');
    assert.deepEqual(
      await world.page.$$eval('.role-tag', (els) => els.map((e) => [e.textContent, e.className])),
      [
        ['Driver', 'role-tag'],
        ['Coach', 'role-tag'],
        ['Admin', 'role-tag admin'],
      ],
    );
  });

  test('a signed-in user can still open /login and /register', async () => {
    await signedIn();
    await navigate('/register');
    await world.page.waitForSelector('text=Create Account');
    assert.equal(pathOf(world.page), '/register');
  });
});

describe('restoring the sign-in', () => {
  test('a reload on a signed-in page shows the loading view, then returns to that page', async () => {
    await signedIn();
    world.service.sessions.addSession({ id: '42', session_name: 'Track day' });
    await navigate('/sessions/42');
    world.service.delayNext('/auth/profile', 600);
    await world.page.reload({ waitUntil: 'commit' });
    await world.page.waitForSelector('.page-loading.full-screen .spinner.spinner-lg');
    await world.page.waitForSelector('.page h1');
    assert.equal(pathOf(world.page), '/sessions/42');
    const profile = world.service.requests('/auth/profile');
    assert.equal(profile.length, 1);
    assert.equal(
      profile[0].authorization,
      `Bearer ${world.bridge.credentials.get('access_token')}`,
    );
  });

  test('an expired stored access token is renewed once at start-up', async () => {
    await signedIn();
    world.service.expireAccessTokens();
    await world.page.reload();
    await world.page.waitForSelector('.sidebar');
    // The dashboard's own reads follow; only the sign-in's requests count here.
    assert.deepEqual(
      world.service.log
        .filter((e) => e.path.startsWith('/auth/'))
        .map((e) => `${e.method} ${e.path} ${e.status}`),
      ['GET /auth/profile 401', 'POST /auth/refresh 200', 'GET /auth/profile 200'],
    );
  });

  test('a start-up whose service cannot be reached ends signed out with the credentials removed', async () => {
    await signedIn();
    world.service.failNext('/auth/profile', 503, { times: 3 });
    await world.page.reload();
    await world.page.waitForURL('**/login');
    await waitFor(() => world.bridge.credentials.size === 0);
  });
});

describe('renewal in the middle of a page', () => {
  test('the set-up page meets 401, one renewal, and goes on with the new token', async () => {
    await signedIn();
    const before = world.bridge.credentials.get('access_token');
    world.service.expireAccessTokens();
    await navigate('/mfa-setup');
    await world.page.waitForSelector('img.qr-code');
    assert.deepEqual(
      world.service.log.map((e) => `${e.method} ${e.path} ${e.status}`),
      ['POST /auth/mfa/setup 401', 'POST /auth/refresh 200', 'POST /auth/mfa/setup 200'],
    );
    await waitFor(() => world.bridge.credentials.get('access_token') !== before);
    const renewed = world.bridge.credentials.get('access_token');
    assert.equal(world.service.log[2].authorization, `Bearer ${renewed}`);

    // The confirmation of the second factor is the code alone, without the bearer header.
    const button = 'button:text("Verify & Enable MFA")';
    await world.page.fill('#mfaCode', FAKE_TOTP_CODE.slice(0, 5));
    assert.equal(await world.page.isDisabled(button), true);
    await world.page.fill('#mfaCode', FAKE_TOTP_CODE);
    assert.equal(await world.page.isDisabled(button), false);
    await world.page.click(button);
    await world.page.waitForSelector('text=Save Recovery Codes');
    assert.equal((await world.page.$$('.recovery-code')).length, 4);
    const verify = world.service.requests('/auth/mfa/verify')[0];
    assert.deepEqual(verify.body, { code: FAKE_TOTP_CODE });
    assert.equal(verify.authorization, null);
    assert.equal(world.service.accounts.get(DRIVER.email).mfa_enabled, true);
    world.service.accounts.get(DRIVER.email).mfa_enabled = false;
  });

  test('a gateway error is re-sent after a second and the page shows the reply', async () => {
    await signedIn();
    world.service.failNext('/auth/mfa/setup', 502);
    await navigate('/mfa-setup');
    await world.page.waitForSelector('img.qr-code');
    assert.deepEqual(
      world.service.requests('/auth/mfa/setup').map((e) => e.status),
      [502, 200],
    );
  });

  test('a refused renewal while a page is open shows /login without a reload', async () => {
    await signedIn();
    await world.page.evaluate(() => (window.__sameDocument = true));
    world.service.revokeAllSessions();
    await navigate('/mfa-setup');
    await world.page.waitForURL('**/login');
    assert.equal(await world.page.evaluate(() => window.__sameDocument), true);
    await waitFor(() => world.bridge.credentials.size === 0);
  });
});

describe('progress socket', () => {
  test('close code 4001 makes the page renew its token and reconnect with the new one', async () => {
    await signedIn();
    await waitFor(() => world.service.openSockets() === 1);
    world.service.expireAccessTokens();
    world.service.closeSockets(4001);
    await waitFor(
      () =>
        world.service.openSockets() === 1 &&
        world.service.wsLog.filter((e) => e.event === 'connect').length >= 2,
    );
    const connects = world.service.wsLog.filter((e) => e.event === 'connect');
    assert.deepEqual(
      world.service.requests('/auth/refresh').map((e) => e.status),
      [200],
    );
    await waitFor(() => connects.at(-1).token === world.bridge.credentials.get('access_token'));
    assert.equal(connects.at(-1).accepted, true);
  });
});

describe('sign-out', () => {
  test('"Logout" tells the service, forgets the credentials and guards the pages again', async () => {
    await signedIn();
    const refresh = world.bridge.credentials.get('refresh_token');
    await waitFor(() => world.service.openSockets() === 1);
    await world.page.click('button:text("Logout")');
    await world.page.waitForURL('**/login');
    const logout = world.service.requests('/auth/logout')[0];
    assert.deepEqual(logout.body, { refresh_token: refresh });
    assert.match(logout.authorization, /^Bearer access-/);
    await waitFor(() => world.bridge.credentials.size === 0);
    await waitFor(() => world.service.openSockets() === 0);
    await navigate('/dashboard');
    await world.page.waitForURL('**/login');
    await world.goto('/sessions');
    await world.page.waitForURL('**/login');
  });

  test('"Logout" ends on /login also when the service cannot be reached', async () => {
    await signedIn();
    world.service.failNext('/auth/logout', 503, { times: 3 });
    await world.page.click('button:text("Logout")');
    await world.page.waitForURL('**/login');
    await waitFor(() => world.bridge.credentials.size === 0);
  });
});

describe('without a credential store', () => {
  test('the sign-in lasts for the run only', async () => {
    const isolated = await startWorld({ credentialsUnavailable: true });
    try {
      await isolated.goto('/login');
      await isolated.signIn(DRIVER);
      await isolated.page.waitForURL('**/dashboard');
      assert.deepEqual(await isolated.page.evaluate(() => Object.keys(localStorage)), []);
      assert.ok(isolated.consoleLines.some((l) => l.includes('credential store unavailable')));
      await isolated.page.reload();
      await isolated.page.waitForURL('**/login');
    } finally {
      await isolated.close();
    }
  });
});
