// A real video element in Debian's Chromium plays and seeks an MP4 that the video server
// serves from a test folder. The page comes from a small server of its own on another
// port, as the program's page comes from its own origin.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const serverProgram = process.env.VIDEO_SERVER_PROGRAM;
const frontendDir = process.env.FRONTEND_DIR;
const { chromium } = createRequire(path.join(frontendDir, 'package.json'))('playwright-core');

const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
  '--autoplay-policy=no-user-gesture-required',
];

function makeMp4(file) {
  // Eight seconds with a key frame every second; the index stays at the end (no fast
  // start), as many cameras write it, so the player must ask for a range near the end.
  execFileSync('ffmpeg', [
    '-hide_banner', '-loglevel', 'error', '-f', 'lavfi', '-i', 'testsrc=duration=8:size=320x240:rate=25',
    '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-g', '25', '-y', file,
  ]);
}

async function startVideoServer() {
  const child = spawn(serverProgram, [], { stdio: ['pipe', 'pipe', 'pipe'] });
  const log = [];
  readline.createInterface({ input: child.stderr }).on('line', (l) => log.push(l));
  const port = await new Promise((resolve, reject) => {
    readline.createInterface({ input: child.stdout }).once('line', (l) => resolve(Number(l)));
    child.once('exit', (code) => reject(new Error(`video server ended with ${code}`)));
  });
  return { port, log, stop: () => child.stdin.end() };
}

function videoUrl(port, file) {
  // Every byte but letters, digits and - _ . ! ~ * ' ( ) is encoded, "/" included.
  const encoded = encodeURIComponent(file).replace(/[!'()*]/g, (c) => c);
  return `http://127.0.0.1:${port}/${encoded}`;
}

// A fresh folder under parent (the temp folder unless named), removed with everything in it when
// the test ends, however it ends.
function testFolder(t, prefix, parent = os.tmpdir()) {
  const folder = fs.mkdtempSync(path.join(parent, prefix));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

async function servePage(html) {
  const server = http.createServer((req, res) => {
    res.writeHead(200, { 'content-type': 'text/html' });
    res.end(html);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

test('a video element plays and seeks an MP4 from the video server', { timeout: 120000 }, async (t) => {
  // Under /tmp: a folder the video server serves from.
  const folder = testFolder(t, 'pacewise-video-play-', '/tmp');
  const file = path.join(folder, 'onboard lap 1.mp4');
  makeMp4(file);
  const video = await startVideoServer();
  const page = await servePage(
    `<!doctype html><title>video</title><video id="v" muted autoplay playsinline src="${videoUrl(video.port, file)}"></video>`);
  const userDataDir = testFolder(t, 'pacewise-chromium-');
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env.CHROMIUM_PATH || '/usr/bin/chromium',
    args: CHROMIUM_ARGS,
    headless: true,
  });
  try {
    const tab = await context.newPage();
    await tab.goto(page.url);
    await tab.waitForFunction(() => {
      const v = document.getElementById('v');
      return v.error !== null || (!v.paused && v.currentTime > 0.5);
    }, null, { timeout: 30000 });
    const played = await tab.evaluate(() => {
      const v = document.getElementById('v');
      return { error: v.error && v.error.message, width: v.videoWidth, height: v.videoHeight, duration: v.duration };
    });
    assert.equal(played.error, null);
    assert.equal(played.width, 320);
    assert.equal(played.height, 240);
    assert.ok(Math.abs(played.duration - 8) < 0.1, `duration ${played.duration}`);

    const seeked = await tab.evaluate(() => new Promise((resolve) => {
      const v = document.getElementById('v');
      v.addEventListener('seeked', () => resolve({ time: v.currentTime, ready: v.readyState, error: v.error }), { once: true });
      v.currentTime = 6.5;
    }));
    assert.equal(seeked.error, null);
    assert.ok(Math.abs(seeked.time - 6.5) < 0.05, `seeked to ${seeked.time}`);
    assert.ok(seeked.ready >= 2, `ready state ${seeked.ready}`);
    await tab.waitForFunction(() => document.getElementById('v').currentTime > 6.7, null, { timeout: 15000 });

    // The element asked for byte ranges, and nothing was refused.
    const ranged = video.log.filter((l) => l.includes(' → 206 bytes '));
    assert.ok(ranged.length >= 1, video.log.join('\n'));
    assert.ok(ranged.every((l) => l.startsWith(`[video-server] GET ${file} Range: bytes=`)), ranged.join('\n'));
    assert.deepEqual(video.log.filter((l) => / 40\d /.test(l)), []);
  } finally {
    await context.close();
    await page.close();
    video.stop();
  }
});
