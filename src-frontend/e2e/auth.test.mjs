import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { FAKE_TOTP_CODE } from './fake-service/server.mjs';
import { COACH_WITH_MFA, DRIVER, pathOf, startWorld, waitFor } from './support/harness.mjs';

let world;
before(async () => {
  world = await startWorld();
});
after(() => world.close());
beforeEach(async () => {
  world.bridge.credentials.clear();
  world.service.log.length = 0;
  await world.page.context().clearCookies();
});

const storedTokens = () => [...world.bridge.credentials.keys()].sort();

describe('sign-in', () => {
  test('without a second factor: dashboard, sidebar, stored credentials, open progress socket', async () => {
    const { page } = world;
    await world.goto('/login');
    await world.signIn(DRIVER);
    await page.waitForURL('**/dashboard');
    await page.waitForSelector('.sidebar .user-email');
    assert.equal(await page.textContent('.user-email'), DRIVER.email);
    assert.deepEqual(await page.$$eval('.role-tag', (els) => els.map((e) => e.textContent)), [
      'Driver',
    ]);
    assert.deepEqual(await page.$$eval('.nav-item', (els) => els.map((e) => e.textContent)), [
      'Dashboard',
      'Sessions',
      'Upload VBO',
      'My Coaches',
    ]);
    await waitFor(() => storedTokens().length === 2);
    assert.deepEqual(storedTokens(), ['access_token', 'refresh_token']);
    assert.deepEqual(await page.evaluate(() => Object.keys(localStorage)), []);
    const login = world.service.requests('/auth/login')[0];
    assert.equal(login.authorization, null);
    assert.deepEqual(login.body, DRIVER);
    // The page's own WebSocket reaches the service with the stored access token.
    await waitFor(() => world.service.openSockets() === 1);
    const connect = world.service.wsLog.find((e) => e.event === 'connect');
    assert.equal(connect.token, world.bridge.credentials.get('access_token'));
    assert.ok(
      !world.consoleLines.some((l) => l.includes(connect.token)),
      'the token is never logged',
    );
  });

  test('a wrong password shows the service message and stays on /login', async () => {
    const { page } = world;
    await world.goto('/login');
    await world.signIn({ email: DRIVER.email, password: 'wrong-password' });
    await page.waitForSelector('.alert.alert-error');
    assert.equal(await page.textContent('.alert-error'), 'Invalid email or password');
    assert.equal(pathOf(page), '/login');
    assert.deepEqual(storedTokens(), []);
  });

  test('the button is disabled and shows a spinner while the request runs', async () => {
    const { page } = world;
    await world.goto('/login');
    world.service.delayNext('/auth/login', 1500);
    await world.signIn({ email: DRIVER.email, password: 'wrong-password' });
    await page.waitForSelector('button[type=submit]:disabled .spinner.spinner-sm');
    await page.waitForSelector('.alert-error');
    assert.equal(await page.textContent('button[type=submit]'), 'Sign In');
    assert.equal(await page.isDisabled('button[type=submit]'), false);
  });

  test('"Login failed" when the service cannot be reached', async () => {
    const { page } = world;
    await world.goto('/login');
    world.bridge.serviceUnreachable = true;
    try {
      await world.signIn(DRIVER);
      await page.waitForSelector('.alert-error');
      assert.equal(await page.textContent('.alert-error'), 'Login failed');
      assert.equal(pathOf(page), '/login');
    } finally {
      world.bridge.serviceUnreachable = false;
    }
  });

  test('with a second factor: code step, a wrong code, then the dashboard', async () => {
    const { page } = world;
    await world.goto('/login');
    await world.signIn(COACH_WITH_MFA);
    await page.waitForURL('**/mfa-verify');
    await page.waitForSelector('.auth-form h2:text("Two-Factor Authentication")');
    assert.deepEqual(storedTokens(), [], 'no credential before the second factor');
    await page.fill('#code', '999999');
    await page.click('button[type=submit]');
    await page.waitForSelector('.alert-error');
    assert.equal(await page.textContent('.alert-error'), 'Invalid verification code');
    await page.click('text=Use a recovery code instead');
    assert.equal(await page.textContent('.auth-form h2'), 'Recovery Code');
    assert.equal(await page.inputValue('#code'), '');
    assert.equal(await page.$('.alert-error'), null);
    await page.click('text=Use authenticator code instead');
    // The new field has the focus: typing and Enter work without a click.
    await page.keyboard.type(FAKE_TOTP_CODE);
    await page.keyboard.press('Enter');
    await page.waitForURL('**/dashboard');
    await page.waitForSelector('.sidebar .user-email');
    const verify = world.service.requests('/auth/mfa/verify').at(-1);
    assert.equal(verify.authorization, null);
    assert.equal(verify.body.code, FAKE_TOTP_CODE);
    assert.match(verify.body.session_token, /^interim-/);
    assert.deepEqual(await page.$$eval('.nav-item', (els) => els.map((e) => e.textContent)), [
      'Dashboard',
      'Sessions',
      'Upload VBO',
      'Coach Panel',
      'My Coaches',
    ]);
    await waitFor(() => storedTokens().length === 2);
    assert.deepEqual(storedTokens(), ['access_token', 'refresh_token']);
  });

  test('a recovery code completes the second factor too', async () => {
    const { page } = world;
    await world.goto('/login');
    await world.signIn(COACH_WITH_MFA);
    await page.waitForURL('**/mfa-verify');
    await page.click('text=Use a recovery code instead');
    await page.keyboard.type('aaaa-bbbb-cccc');
    await page.keyboard.press('Enter');
    await page.waitForURL('**/dashboard');
    await page.waitForSelector('.sidebar .user-email');
    assert.deepEqual(
      world.service.requests('/auth/mfa/recovery').at(-1).body.recovery_code,
      'aaaa-bbbb-cccc',
    );
  });

  test('/mfa-verify without a pending second factor ends on /login, signed in or not', async () => {
    await world.goto('/mfa-verify');
    await world.page.waitForURL('**/login');
    await world.signIn(DRIVER);
    await world.page.waitForURL('**/dashboard');
    await world.page.evaluate(() => {
      history.pushState({}, '', '/mfa-verify');
      dispatchEvent(new PopStateEvent('popstate'));
    });
    await world.page.waitForURL('**/login');
  });
});

describe('registration and password reset', () => {
  test('two different passwords send nothing; a valid form shows the confirmation', async () => {
    const { page } = world;
    await world.goto('/register');
    await page.fill('#email', 'new@example.test');
    await page.fill('#password', 'longenough');
    await page.fill('#confirmPassword', 'different1');
    await page.click('button[type=submit]');
    assert.equal(await page.textContent('.alert-error'), 'Passwords do not match');
    assert.deepEqual(world.service.requests('/auth/register'), []);
    await page.fill('#confirmPassword', 'longenough');
    await page.check('input[value=coach]');
    await page.click('button[type=submit]');
    await page.waitForSelector('text=Check Your Email');
    assert.equal(
      await page.textContent('.auth-form p'),
      "We've sent a confirmation link to new@example.test. Please check your email and click the link to verify your account.",
    );
    assert.deepEqual(world.service.requests('/auth/register')[0].body, {
      email: 'new@example.test',
      password: 'longenough',
      role_intent: 'coach',
    });
    // The confirmation's one action has the focus.
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Back to Login');
    await page.keyboard.press('Enter');
    await page.waitForURL('**/login');
  });

  test('a reset link without a token is invalid; the forgot-password form confirms', async () => {
    const { page } = world;
    await world.goto('/reset-password');
    await page.waitForSelector('.auth-form h2:text("Invalid Reset Link")');
    await world.goto('/forgot-password');
    await page.fill('#email', DRIVER.email);
    await page.click('button[type=submit]');
    await page.waitForSelector('text=Check Your Email');
    assert.equal(
      await page.textContent('.auth-form p'),
      `If an account exists with ${DRIVER.email}, we've sent a password reset link.`,
    );
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Back to Login');
    await world.goto('/reset-password?token=bogus');
    await page.fill('#password', 'new-password');
    await page.fill('#confirm', 'new-password');
    await page.click('button[type=submit]');
    await page.waitForSelector('.alert-error');
    assert.equal(await page.textContent('.alert-error'), 'Invalid or expired reset token');
  });
});
