// The session page's Video tab in Chromium against FakeTelemetryService, with the FakeBridge's
// file queries on a real folder and FakeVideoServer serving real WebM videos made by ffmpeg.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { ADMIN, startWorld, waitFor } from './support/harness.mjs';
import { startFakeVideoServer } from './support/fakeVideoServer.mjs';
import {
  BENCHMARK_LAPS,
  hierarchyPoints,
  makeTestVideo,
  SESSION_LAPS,
  timingWithVideoTimes,
} from './support/videoFixture.mjs';

let world;
let videos;
let root;
let clip;
let folder;
before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'pacewise-videotab-'));
  clip = path.join(root, 'clip.webm');
  makeTestVideo(clip);
  videos = await startFakeVideoServer(root);
  world = await startWorld();
  world.bridge.fsRoot = root;
  world.bridge.videoPort = videos.port;
});
after(async () => {
  await world.close();
  await videos.close();
  fs.rmSync(root, { recursive: true, force: true });
});

const page = () => world.page;
const fake = () => world.service.sessions;
let testCount = 0;

function seed(extra = {}) {
  fake().addSession({ id: 's1', session_name: 'Morning Run', filename: 'Run.vbo', ...extra });
  fake().setBulk('s1', {
    resampled: hierarchyPoints([1, 2]),
    metrics: { timing: timingWithVideoTimes(SESSION_LAPS) },
  });
  fake().addSession({ id: 'b1', session_name: 'Pro Lap', filename: 'Pro.vbo' });
  fake().setBulk('b1', { metrics: { timing: timingWithVideoTimes(BENCHMARK_LAPS) } });
}

beforeEach(async () => {
  fake().clear();
  world.bridge.convert = null;
  folder = path.join(root, `case${++testCount}`);
  fs.mkdirSync(folder);
  await world.goto('/login');
  if (!(await page().$('.sidebar .user-email'))) {
    await world.signIn(ADMIN);
    await page().waitForSelector('.sidebar .user-email');
  }
});

async function openVideoTab(id = 's1') {
  await page().evaluate(([key, dir]) => localStorage.setItem(key, dir), [`vboDir:${id}`, folder]);
  await page().evaluate((p) => {
    history.pushState({}, '', p);
    dispatchEvent(new PopStateEvent('popstate'));
  }, `/sessions/${id}`);
  await page().click('.tab-nav .tab:text-is("Video")');
}

const videoState = (selector) =>
  page().$eval(selector, (v) => ({
    time: v.currentTime,
    paused: v.paused,
    rate: v.playbackRate,
    ready: v.readyState,
  }));
const SESSION_VIDEO = '.video-panels > :first-child video';
const BENCHMARK_VIDEO = '.video-panels > :nth-child(2) video';
const waitTime = (selector, target) =>
  page().waitForFunction(
    ([s, t]) => {
      const v = document.querySelector(s);
      return v && Math.abs(v.currentTime - t) < 0.05 && !v.seeking;
    },
    [selector, target],
  );
const debugText = () => page().textContent('.video-debug');

describe('video tab in Chromium', () => {
  test('the session video is found without letter case, and the buttons seek it with the offset', async () => {
    seed();
    fs.copyFileSync(clip, path.join(folder, 'Run_0001.MP4'));
    await openVideoTab();
    await page().waitForSelector(`${SESSION_VIDEO}[src^="http://127.0.0.1:${videos.port}/"]`);
    assert.equal(await page().textContent('.video-panel-label'), 'Session — Run_0001.MP4');
    assert.equal(
      await page().getAttribute(SESSION_VIDEO, 'src'),
      `http://127.0.0.1:${videos.port}/${encodeURIComponent(path.join(folder, 'Run_0001.MP4'))}`,
    );
    await page().waitForFunction((s) => document.querySelector(s)?.readyState >= 1, SESSION_VIDEO);
    // The best lap is chosen at first; its S2 has no video time: lap start plus S1's time.
    assert.deepEqual(await page().$$eval('.lap-btn.active', (b) => b.map((e) => e.textContent)), [
      'L2 1:00.000',
      'All Sectors',
      'All Sub-Sectors',
    ]);
    await page().click('.sector-selector >> text=S2');
    await waitTime(SESSION_VIDEO, 9);
    await waitFor(async () => (await debugText()).includes('session → 9.00s = OK'));
    assert.match(await debugText(), /getSessionSectorSeek\(2, 1\) = 9\.00s/);

    // Three steps of +.1 and one of −1 give exactly −0.7; the next lap seek carries it.
    for (const step of ['+.1', '+.1', '+.1', '−1']) await page().click(`button:text-is("${step}")`);
    assert.equal(await page().inputValue('.sync-offset input'), '-0.7');
    await page().click('.lap-btn:has-text("L1")');
    await waitTime(SESSION_VIDEO, 0.3);
    assert.match(await debugText(), /Offset: -0\.7s/);
    // A sub-sector of lap 1 with its own video time.
    await page().click('.sub-sector-selector >> text=T2');
    await waitTime(SESSION_VIDEO, 1.8);

    await page().click('.rate-btn:text-is("2x")');
    await page().click('button:text-is("▶ Play")');
    await page().waitForSelector('button:text-is("⏸ Pause")');
    await page().waitForFunction((s) => document.querySelector(s).currentTime > 2.5, SESSION_VIDEO);
    const playing = await videoState(SESSION_VIDEO);
    assert.equal(playing.rate, 2);
    assert.equal(playing.paused, false);
    await page().click('button:text-is("⏸ Pause")');
    assert.equal((await videoState(SESSION_VIDEO)).paused, true);

    await page().click('.lap-btn:text-is("All Laps")');
    await waitTime(SESSION_VIDEO, 0);
    assert.equal(await page().textContent('.lap-selector .lap-btn.active'), 'All Laps');
    await page().click('button:text-is("reset")');
    assert.equal(await page().inputValue('.sync-offset input'), '0');
  });

  test('an AVI beside the benchmark file is converted, and a sector seeks both videos', async () => {
    seed({ reference_session_id: 'b1', reference_lap: 1 });
    fs.copyFileSync(clip, path.join(folder, 'Run.mp4'));
    fs.copyFileSync(clip, path.join(folder, 'Pro.avi'));
    let finish;
    const converting = new Promise((resolve) => (finish = resolve));
    world.bridge.convert = async (aviPath) => {
      await converting;
      const mp4 = aviPath.replace(/\.avi$/, '.mp4');
      fs.copyFileSync(aviPath, mp4);
      return mp4;
    };
    await openVideoTab();
    await page().waitForSelector('text=Converting AVI → MP4…');
    assert.match(await page().textContent('.video-converting'), /once per file: Pro\.avi/);
    finish();
    await page().waitForSelector(BENCHMARK_VIDEO);
    assert.match(
      await page().textContent('.video-panels > :nth-child(2) .video-panel-label'),
      /^Benchmark — b1, Lap 1 \(Pro\.mp4\)$/,
    );
    await page().waitForFunction(
      ([a, b]) => [a, b].every((s) => document.querySelector(s)?.readyState >= 1),
      [SESSION_VIDEO, BENCHMARK_VIDEO],
    );
    await page().click('.sector-selector >> text=S2');
    await waitTime(SESSION_VIDEO, 9);
    await waitTime(BENCHMARK_VIDEO, 5);
    await waitFor(async () => (await debugText()).includes('benchmark → 5.00s = OK'));
    const convert = world.bridge.calls.find((c) => c.cmd === 'convert_avi_to_mp4');
    assert.deepEqual(convert.args, { aviPath: path.join(folder, 'Pro.avi') });
  });

  test('load and conversion failures show their texts; a file chosen by hand replaces the source', async () => {
    seed({ reference_session_id: 'b1', reference_lap: 1 });
    fs.copyFileSync(clip, path.join(folder, 'Pro.avi'));
    world.bridge.convert = async () => {
      throw 'ffmpeg exited with code 1: Invalid data found when processing input';
    };
    await openVideoTab();
    // Nothing beside the session file: the expected name is tried and fails to load, and no
    // decoder would help.
    const sessionError = page().locator('.video-panels > :first-child .video-error');
    await sessionError.waitFor();
    assert.match(await sessionError.textContent(), /^Could not load video: \[error code=4: .+\]$/);
    const benchmarkError = page().locator('.video-panels > :nth-child(2) .video-error');
    await benchmarkError.waitFor();
    assert.equal(
      await benchmarkError.textContent(),
      [
        'Failed to convert Pro.avi to MP4: ffmpeg exited with code 1: Invalid data found when processing input',
        '',
        'Make sure ffmpeg is installed and on the system PATH.',
        'Windows: winget install ffmpeg',
        'Or download from https://ffmpeg.org/download.html',
      ].join('\n'),
    );
    const empty = await page().textContent('.video-panels > :nth-child(2) .video-empty');
    assert.equal(empty, `Click to open benchmark videoExpected: Pro_0001.mp4Looking in: ${folder}`);

    const chosen = path.join(folder, 'picked by hand.webm');
    fs.copyFileSync(clip, chosen);
    world.bridge.dialogAnswers.push(chosen);
    await page().click('button:text-is("📂 Open Session Video")');
    await page().waitForSelector(
      '.video-panels > :first-child .video-panel-label:has-text("Session — picked by hand.webm")',
    );
    await sessionError.waitFor({ state: 'detached' });
    await page().waitForFunction((s) => document.querySelector(s)?.readyState >= 1, SESSION_VIDEO);
    const dialog = world.bridge.calls.filter((c) => c.cmd === 'plugin:dialog|open').at(-1);
    assert.deepEqual(dialog.args.options, {
      multiple: false,
      directory: false,
      defaultPath: folder,
      filters: [{ name: 'Video', extensions: ['mp4', 'avi', 'mov', 'mkv', 'webm'] }],
    });
    // The benchmark's empty box opens the dialog too; a failed dialog changes nothing.
    world.bridge.dialogAnswers.push({ error: 'dialog failed' });
    await page().click('.video-panels > :nth-child(2) .video-empty');
    await waitFor(() => world.consoleLines.some((l) => l.startsWith('Failed to open video file:')));
  });

  test('a file that is there but cannot be decoded reads the decoder help', async () => {
    seed();
    fs.writeFileSync(path.join(folder, 'Run_0001.mp4'), 'not a video at all');
    await openVideoTab();
    const sessionError = page().locator('.video-panels > :first-child .video-error');
    await sessionError.waitFor();
    assert.match(
      await sessionError.textContent(),
      /^Could not decode video \(\[error code=4: .+\]\)\.\nInstall: sudo apt install gstreamer1\.0-libav gstreamer1\.0-plugins-bad gstreamer1\.0-plugins-ugly$/,
    );
  });
});
