import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { decodePng } from './support/png.mjs';
import { DRIVER, startWorld } from './support/harness.mjs';

let world;
before(async () => {
  world = await startWorld();
});
after(() => world.close());

// Screenshots are written only where a person asked to look at them.
const SHOTS = process.env.PACEWISE_SCREENSHOT_DIR;

async function shot(name) {
  const png = await world.page.screenshot({
    animations: 'disabled',
    ...(SHOTS ? { path: path.join(SHOTS, `${name}.png`) } : {}),
  });
  return decodePng(png);
}

function assertNear(actual, expected, what) {
  const channels = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  const a = channels(actual);
  const e = channels(expected);
  assert.ok(
    a.every((v, i) => Math.abs(v - e[i]) <= 2),
    `${what}: ${actual} is not ${expected}`,
  );
}

async function centreOf(selector) {
  const box = await world.page.locator(selector).first().boundingBox();
  return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
}

test('the sign-in page is drawn in the dark theme', async () => {
  await world.goto('/login');
  await world.page.waitForSelector('.auth-form');
  const image = await shot('login');
  assert.deepEqual([image.width, image.height], [1280, 800]);
  assert.equal(image.hexAt(5, 5), '#0f0f1a', 'page background');
  const form = await world.page.locator('.auth-form').boundingBox();
  assert.equal(
    image.hexAt(Math.round(form.x + 6), Math.round(form.y + form.height - 6)),
    '#1e1e32',
    'card background',
  );
  const button = await world.page.locator('button.btn-primary').boundingBox();
  assert.equal(
    image.hexAt(Math.round(button.x + 4), Math.round(button.y + button.height / 2)),
    '#3b82f6',
    'primary button',
  );
  const field = await world.page.locator('#email').boundingBox();
  assert.equal(
    image.hexAt(Math.round(field.x + field.width - 6), Math.round(field.y + field.height / 2)),
    '#252540',
    'input',
  );
});

test('the signed-in frame is drawn in the dark theme', async () => {
  await world.goto('/login');
  await world.signIn(DRIVER);
  await world.page.waitForURL('**/dashboard');
  await world.page.waitForSelector('.sidebar .user-email');
  await world.page.mouse.move(1200, 700);
  const image = await shot('dashboard');
  const sidebar = await world.page.locator('.sidebar').boundingBox();
  assert.equal(Math.round(sidebar.width), 240, 'sidebar width');
  assert.equal(image.hexAt(120, 400), '#1a1a2e', 'sidebar background');
  assert.equal(image.hexAt(700, 700), '#0f0f1a', 'main area background');
  const [, activeY] = await centreOf('.nav-item.active');
  assert.equal(image.hexAt(1, activeY), '#3b82f6', 'active entry accent border');
  // #3b82f614 over #1a1a2e; blending may round either way.
  assertNear(image.hexAt(120, activeY), '#1c223d', 'active entry tint');
  const colours = await world.page.evaluate(() => {
    const css = (sel, prop) => getComputedStyle(document.querySelector(sel))[prop];
    return {
      body: css('body', 'color'),
      title: css('.sidebar-header h2', 'color'),
      font: css('body', 'fontSize'),
    };
  });
  assert.deepEqual(colours, {
    body: 'rgb(224, 224, 232)',
    title: 'rgb(59, 130, 246)',
    font: '14px',
  });
});
