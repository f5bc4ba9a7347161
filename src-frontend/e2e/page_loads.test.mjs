import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, serveDist } from './support/browser.mjs';

test('the built page loads its script and stylesheet and mounts into #root', async () => {
  const site = await serveDist();
  const browser = await launchBrowser();
  try {
    const page = await browser.context.newPage();
    const failed = [];
    page.on('requestfailed', (r) => failed.push(r.url()));
    await page.goto(site.url + '/');
    await page.waitForSelector('#root > *');
    assert.equal(await page.title(), 'Korvin Telemetry');
    assert.deepEqual(failed, []);
  } finally {
    await browser.close();
    await site.close();
  }
});
