// One browser test's world: the FakeTelemetryService, the test bundle served like the
// program's origin, Chromium with the FakeBridge, and a page.
import { startFakeService } from '../fake-service/server.mjs';
import { launchBrowser, serveDist } from './browser.mjs';
import { TEST_BUNDLE_DIR } from './build-test-bundle.mjs';
import { FakeBridge, hostRulesFor } from './fakeBridge.mjs';

export const DRIVER = { email: 'driver@example.test', password: 'driver-pass-1' };
export const COACH_WITH_MFA = { email: 'coach@example.test', password: 'coach-pass-1' };
export const ADMIN = { email: 'admin@example.test', password: 'admin-pass-1' };

export async function startWorld({ credentialsUnavailable = false } = {}) {
  const service = await startFakeService();
  service.addAccount({ ...DRIVER });
  service.addAccount({ ...COACH_WITH_MFA, can_drive: true, can_coach: true, mfa: true });
  service.addAccount({ ...ADMIN, can_coach: true, is_admin: true });
  const site = await serveDist(TEST_BUNDLE_DIR);
  const browser = await launchBrowser({ args: [hostRulesFor(service)] });
  const bridge = await new FakeBridge(service, { credentialsUnavailable }).install(browser.context);
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  // Playwright's waits too are for events, not for a machine's speed.
  page.setDefaultTimeout(WAIT_BOUND_MS);
  page.setDefaultNavigationTimeout(WAIT_BOUND_MS);
  const consoleLines = [];
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push(`pageerror: ${e.message}`));
  return {
    service,
    bridge,
    page,
    site,
    consoleLines,
    goto: (path) => page.goto(site.url + path),
    async signIn({ email, password }) {
      await page.fill('#email', email);
      await page.fill('#password', password);
      await page.click('button[type=submit]');
    },
    async close() {
      await browser.close();
      await site.close();
      await service.close();
    },
  };
}

export const pathOf = (page) => new URL(page.url()).pathname;

/** Waits for the condition, however long a busy machine takes; the bound is only there to end a
 * test whose condition never comes, well before CTest's own limit. */
export const WAIT_BOUND_MS = 120_000;

export async function waitFor(condition, timeoutMs = WAIT_BOUND_MS) {
  const end = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > end) throw new Error(`condition not met within ${timeoutMs} ms: ${condition}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}
