// The trial road: a logger file parsed on the desktop and uploaded to FakeTelemetryService comes
// back on the session page as the user's own data (timing, charts, track map).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { DRIVER, pathOf, startWorld, waitFor } from './support/harness.mjs';
import { stagesOfRecord } from './fake-service/recordStages.mjs';

// 80 s at 10 Hz round a circle of 100 m radius at 45° N, 9° E, at 15.7 m/s (one turn in 40 s),
// engine speed rising with time; the last second has no position.
const RADIUS_M = 100;
const METRES_PER_DEGREE = 6371000 * (Math.PI / 180);
function circleRecord() {
  const data = Array.from({ length: 801 }, (_, i) => {
    const t = i / 10;
    const angle = (2 * Math.PI * t) / 40;
    const point = { timestamp: t, speed: (2 * Math.PI * RADIUS_M) / 40, rpm: 4000 + 2 * i };
    if (i < 791) {
      point.latitude = 45 + (RADIUS_M * Math.sin(angle)) / METRES_PER_DEGREE;
      point.longitude =
        9 +
        (RADIUS_M * (1 - Math.cos(angle))) / (METRES_PER_DEGREE * Math.cos((45 * Math.PI) / 180));
    }
    return point;
  });
  return {
    filename: 'Club day.xrk',
    sample_rate: 10.0,
    duration_seconds: 80.0,
    start_time: '2026-05-02T09:30:00Z',
    channels: {
      speed: 'GPS Speed',
      latitude: 'GPS Latitude',
      longitude: 'GPS Longitude',
      rpm: 'RPM',
    },
    device_info: { device: 'Logger X', format: 'xrk', source_file: 'Club day.xrk' },
    g_force_source: 'estimated_gps',
    data,
  };
}

describe('stages of an uploaded record', () => {
  test('raw rows as recorded, one lap timed by the record, planar points around the first fix', () => {
    const record = circleRecord();
    const { available, bulk } = stagesOfRecord(record);
    assert.deepEqual(available, ['speed', 'rpm', 'latitude', 'longitude']);
    assert.equal(bulk.data.length, 801);
    assert.deepEqual(
      { ...bulk.data[5], distance_x: undefined },
      { ...record.data[5], lap: 1, distance_x: undefined },
    );
    assert.deepEqual(
      bulk.metrics.timing.map((m) => [m.value.scope, m.value.lap_count, m.value.total_time]),
      [['lap', 1, 80]],
    );
    const points = bulk.resampled;
    assert.equal(bulk.aligned, points);
    assert.ok(points.length > 100 && points.length <= 4001, points.length);
    // 79 s along the positions, then one second on the speed alone
    const last = points.at(-1);
    assert.ok(Math.abs(last.station_s - record.data[0].speed * 80) < 0.1, last.station_s);
    assert.ok(points.every((p, i) => i === 0 || p.station_s > points[i - 1].station_s));
    const positioned = points.filter((p) => p.distance_x !== undefined);
    assert.deepEqual([positioned[0].distance_x, positioned[0].distance_y], [0, 0]);
    for (const p of positioned) {
      const fromCentre = Math.hypot(p.distance_x - RADIUS_M, p.distance_y);
      assert.ok(Math.abs(fromCentre - RADIUS_M) < 0.05, JSON.stringify(p));
    }
    assert.equal(last.distance_x, undefined);
    assert.equal(last.rpm, 5600);
    assert.ok(points.every((p) => p.lap_count === 1));
  });

  test('a record without points gives no stages; one without positions is laid out by its speed', () => {
    assert.equal(stagesOfRecord({ data: [] }), null);
    assert.equal(stagesOfRecord({}), null);
    const { bulk } = stagesOfRecord({
      data: Array.from({ length: 11 }, (_, i) => ({ timestamp: i, speed: 2 })),
    });
    assert.deepEqual(
      [bulk.resampled.at(-1).station_s, bulk.resampled.some((p) => 'distance_x' in p)],
      [20, false],
    );
  });
});

describe('the session page of an uploaded record', () => {
  let world;
  before(async () => {
    world = await startWorld();
  });
  after(() => world.close());

  let signedIn = false;
  // Signs in (once) and uploads the circle record through the upload page; answers the new
  // session's id, with its page open.
  async function uploadClubDay() {
    const page = world.page;
    world.bridge.fofSupported = true;
    if (!signedIn) {
      signedIn = true;
      world.service.sessions.clear();
      world.service.sessions.addCircuit({ id: 'club', name: 'Club Circuit' });
      await world.goto('/login');
      await world.signIn(DRIVER);
      await page.waitForURL('**/dashboard');
    }
    await page.click('.nav-item:text("Upload VBO")');
    await page.waitForSelector('#circuit option[value="club"]', { state: 'attached' });

    const path = '/home/u/Club day.xrk';
    world.bridge.dialogAnswers.push(path);
    world.bridge.parsedFiles.set(path, circleRecord());
    await page.click('.drop-zone');
    await page.waitForSelector('.parse-success');
    await page.selectOption('#circuit', 'club');
    await page.fill('#car', 'Kart');
    await page.click('button[type=submit]');
    await page.waitForURL('**/sessions/*');
    const id = decodeURIComponent(pathOf(page).split('/').pop());
    assert.ok(world.service.sessions.records.has(id));
    return id;
  }

  test('timing, charts and the track map show the uploaded file', async () => {
    const page = world.page;
    await uploadClubDay();
    const tab = (name) => page.click(`.tab-nav .tab:text-is("${name}")`);
    const texts = (selector) => page.$$eval(selector, (els) => els.map((e) => e.textContent));

    await tab('Timing');
    await page.waitForSelector('.timing-table tbody tr');
    assert.deepEqual(await texts('.timing-table tbody tr td:first-child'), ['1★']);
    assert.match((await texts('.timing-table tbody tr td:nth-child(2)'))[0], /^1:20\.000/);

    await tab('Charts');
    // a constant speed draws a flat line, which has no height to be visible by
    await page.waitForSelector('.chart-container .recharts-line-curve', { state: 'attached' });
    const curve = await page.getAttribute('.chart-container .recharts-line-curve', 'd');
    assert.ok(curve.split('C').length > 100, curve.slice(0, 80));
    assert.ok((await texts('.channel-chips .chip')).includes('rpm'));

    await tab('Track Map');
    await page.waitForSelector('.track-map-container .leaflet-container');
    await waitFor(
      async () => (await page.$$('.leaflet-overlay-pane path[fill="none"]')).length > 0,
    );
    assert.equal(await page.$('text=No track path data available for this session.'), null);
  });

  test('an analysis of the upload ends with findings read off its lap', async () => {
    const page = world.page;
    const id = await uploadClubDay();
    await page.click('.tab-nav .tab:text-is("Analysis")');
    await page.click('button:text-is("Trigger Analysis")');
    // The fake's job ends after a few seconds and says so over the progress socket.
    await page.waitForSelector('.findings-list .finding-title');
    const titles = await page.$$eval('.finding-title', (els) => els.map((e) => e.textContent));
    // at a constant speed the slowest point is the first, and there is no other top speed
    assert.deepEqual(titles, ['Lap 1: 1:20.000', 'Slowest point of lap 1: 56.5 km/h']);
    assert.equal(world.service.requests('/analysis/trigger').at(-1).body.session_id, id);
  });
});
