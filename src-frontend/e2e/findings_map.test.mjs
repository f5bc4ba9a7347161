import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { MOUNT_PAGE } from './support/build-test-bundle.mjs';
import { DRIVER, startWorld, waitFor } from './support/harness.mjs';

// A lap around a 200 × 100 rectangle, stations every 10 m, and a benchmark lap beside it.
function rectangleLap(offset = 0) {
  const corners = [
    [0, 0],
    [0, 200],
    [-100, 200],
    [-100, 0],
    [0, 0],
  ];
  const points = [];
  for (let c = 0; c < corners.length - 1; c++) {
    const [a, b] = [corners[c], corners[c + 1]];
    const steps = Math.max(Math.abs(b[0] - a[0]), Math.abs(b[1] - a[1])) / 10;
    for (let s = 0; s < steps; s++)
      points.push({
        lat: a[0] + ((b[0] - a[0]) * s) / steps + offset,
        lng: a[1] + ((b[1] - a[1]) * s) / steps + offset,
        speed: 30,
        distance: points.length * 10,
      });
  }
  return points;
}

const clip = (id, start, end, label) => ({
  video_file_id: id,
  start_timestamp_ms: start,
  end_timestamp_ms: end,
  label,
  description: '',
});

const FIXTURE = {
  sessionId: 's-map',
  paths: [
    { lap_number: 3, label: 'Lap 3', points: rectangleLap() },
    { lap_number: 7, label: 'Benchmark Lap 7', points: rectangleLap(3) },
  ],
  markers: [
    {
      lat: 0,
      lng: 150,
      fromPhase: 'throttle',
      toPhase: 'brake',
      speedAtTransition: 41.23,
      totalG: 1.234,
      lapNumber: 3,
      isReference: false,
      scopeName: 'T1',
    },
    {
      lat: 3,
      lng: 153,
      fromPhase: 'brake',
      toPhase: 'turn_throttle',
      speedAtTransition: 20,
      totalG: 0.5,
      lapNumber: 7,
      isReference: true,
      scopeName: 'T1',
    },
  ],
  highlights: [
    {
      findingId: 'f1',
      title: 'Late braking <T1>',
      severity: 'critical',
      points: [
        [0, 140],
        [0, 160],
        [0, 180],
      ],
      cornerReference: '<b>T1</b>',
      transitionReferences: [
        {
          scope_name: 'T1',
          lap_number: 3,
          from_phase: 'throttle',
          to_phase: 'brake',
          driver_station_s: 152.4,
          reference_station_s: 140,
        },
      ],
    },
    {
      findingId: 'f2',
      title: 'Exit',
      severity: 'info',
      points: [
        [-100, 100],
        [-100, 50],
      ],
    },
  ],
  selectedFindingId: null,
  videoFileMap: {},
  locatedUrl: 'http://127.0.0.1:9/located.mp4',
  analysis: {
    id: 'r1',
    session_id: 's-map',
    status: 'complete',
    triggered_by: 'u',
    triggered_at: '',
    analysis_timestamp: '2026-03-01T10:00:00Z',
    agent_model: 'coach',
    executive_summary: 'Summary.',
    findings: [
      {
        id: 'f1',
        category: 'braking',
        severity: 'critical',
        priority: 'high',
        title: 'Late braking <T1>',
        description: 'You brake late.',
        quantified_gain: null,
        corner_reference: '<b>T1</b>',
        transition_references: [{ driver_station_s: 152.4 }],
        video_references: [clip('lap3.mp4', 1000, 4000, 'Entry')],
        reference_video_references: [clip('ref.mp4', 2000, 5000, 'Ref entry')],
        annotations: [
          {
            id: 'n1',
            user_email: 'coach@example.test',
            created_at: '2026-03-01T11:00:00Z',
            text: 'Watch the apex',
          },
        ],
      },
      {
        id: 'f2',
        category: 'exit',
        severity: 'info',
        title: 'Exit',
        description: 'Exit.',
        quantified_gain: null,
      },
    ],
  },
};

let world;
before(async () => {
  world = await startWorld();
  await world.goto('/login');
  await world.signIn(DRIVER);
  await world.page.waitForURL('**/dashboard');
  await world.goto(MOUNT_PAGE);
  await world.page.waitForFunction(() => typeof window.__mount === 'function');
  await world.page.evaluate((f) => window.__mount(f), FIXTURE);
  await world.page.waitForSelector('.leaflet-container');
});
after(() => world.close());

const page = () => world.page;
/**
 * On-screen width of the critical finding's stretch: it grows when the view fits to it. Brake
 * transitions and the marks of a selection are red circles too (arcs in their outline), which
 * keep their size on screen and may come first in the pane: the widest red line is the stretch.
 */
const findingWidth = () =>
  page().$$eval('.leaflet-overlay-pane path[stroke="#ef4444"]', (els) =>
    Math.max(
      0,
      ...els
        .filter((e) => !/a/i.test(e.getAttribute('d') ?? ''))
        .map((e) => e.getBoundingClientRect().width),
    ),
  );

describe('track map in Chromium', () => {
  test('paths, overlays in the layers control and the legend', async () => {
    const strokes = await page().$$eval('.leaflet-overlay-pane path', (els) =>
      els.map((e) => [e.getAttribute('stroke'), e.getAttribute('stroke-dasharray')]),
    );
    assert.deepEqual(strokes.slice(0, 2), [
      ['#3b82f6', null],
      ['#9ca3af', '8 4'],
    ]);
    assert.ok(
      strokes.some(([s]) => s === '#ef4444'),
      'the critical finding is drawn red',
    );
    const overlays = await page().$$eval('.leaflet-control-layers-overlays label', (els) =>
      els.map((e) => e.textContent.trim()),
    );
    assert.deepEqual(overlays, [
      'Start / End / Direction',
      'Driver Transitions',
      'Reference Transitions',
      'AI Findings',
    ]);
    const legend = await page().textContent('.track-map-legend');
    for (const text of [
      'Start of sector / lap',
      'Driver transition (filled)',
      'Reference transition (hollow)',
      'Brake',
      'Turn',
    ])
      assert.ok(legend.includes(text), text);
    // Start, end and arrow of the driver lap only; none for the benchmark lap.
    assert.equal(await page().locator('.leaflet-marker-pane .leaflet-marker-icon').count(), 3);
    assert.ok(
      world.consoleLines.every((l) => !l.startsWith('pageerror')),
      world.consoleLines.join('\n'),
    );
  });

  test('switching an overlay off hides its layers', async () => {
    const count = () => page().locator('.leaflet-overlay-pane path').count();
    const before = await count();
    await page().hover('.leaflet-control-layers');
    const box = page().locator('.leaflet-control-layers-overlays label', {
      hasText: 'AI Findings',
    });
    await box.locator('input').uncheck();
    assert.equal(await count(), before - 2);
    await box.locator('input').check();
    assert.equal(await count(), before);
  });

  test('show on map selects the finding: pulsing marks, gap line, escaped corner label, view fitted', async () => {
    const widthBefore = await findingWidth();
    await page().click('.finding-header:has-text("Late braking")');
    await page().click('text=📍 Show on track map');
    await page().waitForSelector('.trackmap-corner-label');
    assert.equal(await page().textContent('.trackmap-corner-label'), '<b>T1</b>');
    assert.equal(await page().locator('.trackmap-corner-label b').count(), 0);
    await waitFor(async () => (await findingWidth()) > widthBefore * 2);
    const dashes = await page().$$eval('.leaflet-overlay-pane path', (els) =>
      els.map((e) => e.getAttribute('stroke-dasharray')),
    );
    assert.ok(dashes.includes('4 4'), 'the gap line is drawn');
    const widths = await page().$$eval('.leaflet-overlay-pane path[stroke="#ef4444"]', (els) =>
      els.map((e) => e.getAttribute('stroke-width')),
    );
    assert.ok(widths.includes('8'), 'the selected finding is drawn wider');
    const keyframes = await page().$eval('#trackmap-pulse-keyframes', (e) => e.textContent);
    assert.ok(keyframes.includes('trackmap-pulse'));
    const dot = page().locator(
      '.leaflet-marker-icon:has(div[style*="background:#ef4444"][style*="trackmap-pulse"])',
    );
    await dot.dispatchEvent('mouseover');
    await page().waitForSelector('.leaflet-tooltip:has-text("Driver: 152m")');
    const tip = await page().textContent('.leaflet-tooltip:has-text("Driver: 152m")');
    assert.ok(tip.includes('Δ +12m vs ref'), tip);
    assert.ok(tip.includes('throttle → brake'), tip);
  });
});

describe('findings panel in Chromium', () => {
  test('cards with badge and notes; a note goes to the service and the form closes', async () => {
    const card = page().locator('.finding-card').first();
    assert.equal(await card.getAttribute('class'), 'finding-card expanded priority-high');
    assert.equal(await card.locator('.badge').getAttribute('class'), 'badge badge-warning');
    assert.ok((await card.locator('.annotation').textContent()).includes('Watch the apex'));
    world.service.log.length = 0;
    await card.locator('text=Add Note').click();
    await card.locator('textarea').fill('Brake at the 100 board');
    await card.locator('text=Save').click();
    await card.locator('text=Add Note').waitFor();
    const post = world.service.log.find((e) => e.path.endsWith('/annotations'));
    assert.equal(post.path, '/telemetry/sessions/s-map/findings/f1/annotations');
    assert.deepEqual(post.body, { text: 'Brake at the 100 board' });
    assert.match(post.authorization, /^Bearer /);
  });

  test('an unmapped clip is located through the host and then shown', async () => {
    const card = page().locator('.finding-card').first();
    assert.equal(await card.locator('video').count(), 0);
    await card.locator('button[title="Locate benchmark video file: ref.mp4"]').click();
    await card.locator('video').waitFor({ state: 'attached' });
    assert.equal(await card.locator('video').getAttribute('src'), FIXTURE.locatedUrl);
    assert.equal(await card.locator('text=📁 Open Session Video').count(), 1);
    await card.locator('text=▶ Play').waitFor();
  });
});

describe('clip comparison playing real videos in Chromium', () => {
  test('both clips start at their clip starts; the first to reach its end stops both', async () => {
    const { execFileSync } = await import('node:child_process');
    const { mkdtempSync, readFileSync, rmSync } = await import('node:fs');
    const os = await import('node:os');
    const path = await import('node:path');
    const dir = mkdtempSync(path.join(os.tmpdir(), 'pacewise-clips-'));
    const file = path.join(dir, 'clip.webm');
    // An 8 s test picture with a key frame every half second, so seeks land where asked.
    execFileSync('ffmpeg', [
      '-v',
      'error',
      '-f',
      'lavfi',
      '-i',
      'testsrc=size=160x120:rate=10',
      '-t',
      '8',
      '-c:v',
      'libvpx',
      '-b:v',
      '80k',
      '-g',
      '5',
      file,
    ]);
    const url = `data:video/webm;base64,${readFileSync(file).toString('base64')}`;
    rmSync(dir, { recursive: true, force: true });

    await world.goto(MOUNT_PAGE);
    await page().waitForFunction(() => typeof window.__mount === 'function');
    const [first, ...rest] = FIXTURE.analysis.findings;
    const longerBenchmark = {
      ...first,
      reference_video_references: [clip('ref.mp4', 2000, 7000, 'Ref')],
    };
    await page().evaluate((f) => window.__mount(f), {
      ...FIXTURE,
      analysis: { ...FIXTURE.analysis, findings: [longerBenchmark, ...rest] },
      videoFileMap: { 'lap3.mp4': url, 'ref::ref.mp4': url },
    });
    await page().click('.finding-header:has-text("Late braking")');
    const times = () =>
      page().$$eval('.finding-video-comparison video', (vs) =>
        vs.map((v) => [v.currentTime, v.paused, v.playbackRate]),
      );
    await page().waitForFunction(() => {
      const vs = [...document.querySelectorAll('.finding-video-comparison video')];
      return vs.length === 2 && vs.every((v) => v.readyState >= 1 && v.currentTime > 0);
    });
    assert.deepEqual(await times(), [
      [1, true, 1],
      [2, true, 1],
    ]);
    await page().click('text=0.5x');
    await page().click('.finding-video-controls >> text=▶ Play');
    await page().waitForSelector('.finding-video-controls >> text=⏸ Pause');
    await page().waitForSelector('.finding-video-controls >> text=▶ Play');
    const [driver, benchmark] = await times();
    assert.equal(driver[1], true);
    assert.equal(benchmark[1], true);
    assert.ok(driver[0] >= 4, `the session clip ran to its end: ${driver[0]}`);
    assert.ok(benchmark[0] > 4 && benchmark[0] < 7, `the benchmark stopped early: ${benchmark[0]}`);
    assert.deepEqual([driver[2], benchmark[2]], [0.5, 0.5]);
    // Play again: the ended clip starts over, the other goes on from where it stopped. Where the
    // restart landed is read at its seek, so a busy machine playing on meanwhile changes nothing;
    // it lands on a frame (a tenth of a second here).
    await page().evaluate(() => {
      const v = document.querySelector('.finding-video-comparison video');
      window.__restartedAt = null;
      v.addEventListener('seeked', () => (window.__restartedAt = v.currentTime), { once: true });
    });
    await page().click('.finding-video-controls >> text=▶ Play');
    const restartedAt = await (
      await page().waitForFunction(() => window.__restartedAt)
    ).jsonValue();
    const [, other] = await times();
    assert.ok(Math.abs(restartedAt - 1) <= 0.1, `restarted at the clip start: ${restartedAt}`);
    assert.ok(other[0] >= benchmark[0], `went on: ${other[0]}`);
    await page().click('.finding-video-controls >> text=⏸ Pause');
  });
});

describe('track map of a whole circuit in Chromium', () => {
  test('a lap of 2 × 1 km is shown whole, and the view can still zoom out', async () => {
    const circuit = rectangleLap().map((p) => ({
      ...p,
      lat: p.lat * 10,
      lng: p.lng * 10,
      distance: p.distance * 10,
    }));
    await world.goto(MOUNT_PAGE);
    await page().waitForFunction(() => typeof window.__mount === 'function');
    await page().evaluate((f) => window.__mount(f), {
      ...FIXTURE,
      paths: [{ lap_number: 1, label: 'Lap 1', points: circuit }],
      markers: [],
      highlights: [],
    });
    await page().waitForSelector('.leaflet-overlay-pane path');
    const inside = async () =>
      page().evaluate(() => {
        const map = document.querySelector('.leaflet-container').getBoundingClientRect();
        const lap = document.querySelector('.leaflet-overlay-pane path').getBoundingClientRect();
        return (
          lap.width > map.width / 2 &&
          lap.left >= map.left &&
          lap.right <= map.right &&
          lap.top >= map.top &&
          lap.bottom <= map.bottom
        );
      });
    await waitFor(inside);
    const zoomOut = await page().getAttribute('.leaflet-control-zoom-out', 'class');
    assert.ok(!zoomOut.includes('leaflet-disabled'), zoomOut);
  });
});
