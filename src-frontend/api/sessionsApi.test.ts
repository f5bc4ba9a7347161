import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { sessionsApi } from './sessionsApi';
import { startServiceWorld, type ServiceWorld } from './testing/serviceWorld';

let world: ServiceWorld;
beforeAll(async () => {
  world = await startServiceWorld();
});
afterAll(() => world.close());
beforeEach(() => {
  world.service.sessions.clear();
  world.clearLog();
});

const sessions = () => world.service.sessions;

describe('listing', () => {
  it.each([
    [undefined, 'GET /telemetry/sessions'],
    [{}, 'GET /telemetry/sessions'],
    [{ page: 0, limit: 0 }, 'GET /telemetry/sessions'],
    [{ limit: 5 }, 'GET /telemetry/sessions?limit=5'],
    [
      { circuit_id: 'Spa Franco', limit: 20, page: 2 },
      'GET /telemetry/sessions?page=2&limit=20&circuit_id=Spa+Franco',
    ],
  ])('list(%j) asks %s', async (options, line) => {
    await sessionsApi.list(options);
    expect(world.lines()).toEqual([line]);
  });

  it('maps a list reply and counts it; an object reply passes through unmapped', async () => {
    for (const n of [1, 2, 3]) sessions().addSession({ id: `s${n}`, filename: `run${n}.vbo` });
    const listed = await sessionsApi.list({ limit: 5 });
    expect(listed.total).toBe(3);
    expect(listed.sessions.map((s) => [s.name, s.status])).toContainEqual(['run2', 'ready']);

    sessions().reply('GET /telemetry/sessions', 200, {
      sessions: [{ id: 'x', session_name: 'raw', lap_count: 7 }],
      total: 41,
    });
    expect(await sessionsApi.list({ page: 1, limit: 20 })).toEqual({
      sessions: [{ id: 'x', session_name: 'raw', lap_count: 7 }],
      total: 41,
    });
  });

  it('listIds and getMetrics percent-encode their query values ("%20", not "+")', async () => {
    sessions().addSession({ id: 's 1' });
    await sessionsApi.listIds('Spa Franco');
    await sessionsApi.listIds();
    await sessionsApi.getMetrics('s 1', 'raw_sector_time');
    await sessionsApi.getMetrics('s 1');
    expect(world.lines()).toEqual([
      'GET /telemetry/sessions/ids?circuit_id=Spa%20Franco',
      'GET /telemetry/sessions/ids',
      'GET /telemetry/sessions/s%201/metrics?metric_type=raw_sector_time',
      'GET /telemetry/sessions/s%201/metrics',
    ]);
  });
});

describe('one session', () => {
  it('ids become one path segment each, whatever they hold', async () => {
    sessions().addSession({ id: 'a/b?c', session_name: 'Odd' });
    expect((await sessionsApi.get('a/b?c')).name).toBe('Odd');
    await sessionsApi.cloneSession('a/b?c');
    await sessionsApi.delete('a/b?c');
    expect(world.lines()).toEqual([
      'GET /telemetry/sessions/a%2Fb%3Fc',
      'POST /telemetry/sessions/a%2Fb%3Fc/clone',
      'DELETE /telemetry/sessions/a%2Fb%3Fc',
    ]);
    expect(world.service.log[1].bodyText).toBe('');
  });

  it('getChannels keeps the keys that get drops', async () => {
    sessions().addSession({
      id: 's1',
      channels: { available: ['latitude', 'speed', 'Logger Oil'] },
    });
    expect(await sessionsApi.getChannels('s1')).toEqual(['latitude', 'speed', 'Logger Oil']);
    expect((await sessionsApi.get('s1')).channels).toEqual(['speed']);
    sessions().addSession({ id: 's2', channels: null });
    expect(await sessionsApi.getChannels('s2')).toEqual([]);
  });

  it('a missing session reaches the caller as the service error', async () => {
    await expect(sessionsApi.get('nope')).rejects.toMatchObject({
      status: 404,
      message: 'Session not found',
    });
  });
});

describe('bulk reads', () => {
  it.each([false, true])(
    'getLaps reads downsample=50 flattened and answers distinct laps ascending (columnar %s)',
    async (columnar) => {
      sessions().addSession({ id: 's1' });
      const laps = [3, 1, null, 3, 2];
      world.service.sessions.setBulk('s1', {
        columnar,
        data: laps.map((lap, i) => ({ timestamp: i, lap })),
      });
      expect(await sessionsApi.getLaps('s1')).toEqual([1, 2, 3]);
      expect(world.lines()).toEqual(['GET /telemetry/sessions/s1/data?downsample=50&flatten=true']);
    },
  );

  it('getSectorHierarchy lists sectors and sub-sectors by first appearance; a failure gives {}', async () => {
    sessions().addSession({ id: 's1' });
    const pairs = [
      ['S1', 'a'],
      ['S2', 'b'],
      ['S1', 'a'],
      ['', 'q'],
      [undefined, 'r'],
      ['S1', 'c'],
      ['S3', ''],
    ];
    world.service.sessions.setBulk('s1', {
      resampled: pairs.map(([sector, sub_sector], i) => ({ station_s: i, sector, sub_sector })),
    });
    const hierarchy = await sessionsApi.getSectorHierarchy('s1');
    expect(Object.entries(hierarchy)).toEqual([
      ['S1', ['a', 'c']],
      ['S2', ['b']],
      ['S3', []],
    ]);
    expect(world.lines()).toEqual(['GET /telemetry/sessions/s1/position-resampled?flatten=true']);
    world.service.failNext('/telemetry/sessions/s1/position-resampled', 500);
    expect(await sessionsApi.getSectorHierarchy('s1')).toEqual({});
    sessions().reply('GET /telemetry/sessions/s1/position-resampled', 200, { count: 0 });
    expect(await sessionsApi.getSectorHierarchy('s1')).toEqual({});
  });

  it('a columnar reply turns into rows, keeps its other keys and loses "format"', async () => {
    sessions().reply('GET /telemetry/sessions/s1/data', 200, {
      format: 'columnar',
      data: { timestamp: [0, 1], lap: [1, 1] },
      count: 2,
    });
    const { getFlattened } = await import('./sessionRecords');
    expect(await getFlattened('/telemetry/sessions/s1/data?downsample=5')).toEqual({
      data: [
        { timestamp: 0, lap: 1 },
        { timestamp: 1, lap: 1 },
      ],
      count: 2,
    });
    sessions().reply('GET /telemetry/sessions/s1/data', 200, { format: 'columnar', data: {} });
    expect(await getFlattened('/telemetry/sessions/s1/data')).toEqual({ data: [] });
    expect(world.lines()).toEqual([
      'GET /telemetry/sessions/s1/data?downsample=5&flatten=true',
      'GET /telemetry/sessions/s1/data?flatten=true',
    ]);
  });

  it('identical reads under way share one request; a later one asks again', async () => {
    sessions().reply('GET /telemetry/sessions/s1/position-resampled-aligned', 200, {
      data: [{ station_s: 0, lap_count: 1, speed: 10 }],
    });
    const { getFlattened } = await import('./sessionRecords');
    const path = '/telemetry/sessions/s1/position-resampled-aligned?lap=1';
    const [first, second] = await Promise.all([getFlattened(path), getFlattened(path)]);
    expect(second).toEqual(first);
    expect(first.data).toEqual([{ station_s: 0, lap_count: 1, speed: 10 }]);
    await getFlattened(path);
    expect(world.lines()).toEqual([
      'GET /telemetry/sessions/s1/position-resampled-aligned?lap=1&flatten=true',
      'GET /telemetry/sessions/s1/position-resampled-aligned?lap=1&flatten=true',
    ]);
  });

  it('the unflattened resampled reads carry lap and stations only when given', async () => {
    sessions().addSession({ id: 's1' });
    world.service.sessions.setBulk('s1', { resampled: [], aligned: [] });
    await sessionsApi.getPositionResampled('s1', 0, 100.5, null);
    await sessionsApi.getPositionResampledAligned('s1', null, null, 900);
    await sessionsApi.getPositionResampled('s1');
    expect(world.lines()).toEqual([
      'GET /telemetry/sessions/s1/position-resampled?lap=0&station_min=100.5',
      'GET /telemetry/sessions/s1/position-resampled-aligned?station_max=900',
      'GET /telemetry/sessions/s1/position-resampled',
    ]);
  });
});

describe('coach-related calls', () => {
  it('assignCoach posts the coach id', async () => {
    sessions().reply('POST /coaches/sessions/s1/assign', 200, { ok: true });
    await sessionsApi.assignCoach('s1', 'coach 7');
    expect(world.service.log.map((e) => [e.method, e.path, e.body])).toEqual([
      ['POST', '/coaches/sessions/s1/assign', { coach_user_id: 'coach 7' }],
    ]);
  });

  it.each([403, 404])('listDriverSessions answers no sessions for %s', async (status) => {
    world.service.failNext('/coach/drivers/d1/sessions', status, { body: { message: 'no' } });
    expect(await sessionsApi.listDriverSessions('d1')).toEqual({ sessions: [], total: 0 });
  });

  it('listDriverSessions lets other failures through', async () => {
    world.service.failNext('/coach/drivers/d1/sessions', 500, { body: { message: 'Boom' } });
    await expect(sessionsApi.listDriverSessions('d1')).rejects.toMatchObject({
      status: 500,
      message: 'Boom',
    });
  });
});
