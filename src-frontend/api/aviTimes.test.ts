import {
  afterAll,
  afterEach,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  vi,
  type MockInstance,
} from 'vitest';
import { sessionsApi } from './sessionsApi';
import { startServiceWorld, type ServiceWorld } from './testing/serviceWorld';

let world: ServiceWorld;
let log: MockInstance<typeof console.log>;
beforeAll(async () => {
  world = await startServiceWorld();
});
afterAll(() => world.close());
beforeEach(() => {
  world.service.sessions.clear();
  world.clearLog();
  world.service.sessions.addSession({ id: 's1' });
  log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
});
afterEach(() => log.mockRestore());

const timing = (value: object) => ({ scope_id: 'x', value });

describe('getTimingAviTimes', () => {
  it('from timing metrics: sector places by first entry, later records overwrite', async () => {
    world.service.sessions.setBulk('s1', {
      metrics: {
        timing: [
          timing({
            scope: 'sector',
            scope_name: 'S2',
            entry_timestamp: 50,
            lap_count: 3,
            avi_time: 95000,
          }),
          timing({
            scope: 'sector',
            scope_name: 'S1',
            entry_timestamp: 10,
            lap_count: 3,
            avi_time: 61500,
          }),
          timing({ scope: 'sector', scope_name: 'S3', lap_count: 3, avi_time: 99000 }),
          timing({ scope: 'lap', lap_count: 3, avi_time: 60000 }),
          timing({ scope: 'lap', lap_count: 3, avi_time: 60250 }),
          timing({ scope: 'lap', lap_count: 4, avi_time: 0 }),
          timing({ scope: 'sub_sector', scope_name: 'T1', lap_count: 3, avi_time: 62000 }),
          timing({ scope: 'sub_sector', scope_name: 'T2', lap_count: 3 }),
        ],
      },
    });
    expect(await sessionsApi.getTimingAviTimes('s1')).toEqual({
      lapStart: { 3: 60.25, 4: 0 },
      sectorStart: { '3:0': 61.5, '3:1': 95 },
      subSectorStart: { '3:T1': 62 },
    });
    expect(world.lines()).toEqual(['GET /telemetry/sessions/s1/metrics?metric_type=timing']);
    expect(log).toHaveBeenCalledWith('[getTimingAviTimes] s1: used TIMING metrics', {
      laps: 2,
      sectors: 2,
      subSectors: 1,
      sectorOrder: ['S1', 'S2'],
      lapStartValues: { 3: 60.25, 4: 0 },
    });
  });

  it('timing metrics without any avi_time answer empty tables and the raw metrics are not asked', async () => {
    world.service.sessions.setBulk('s1', {
      metrics: { timing: [timing({ scope: 'lap', lap_count: 1, total_time: 90 })] },
    });
    expect(await sessionsApi.getTimingAviTimes('s1')).toEqual({
      lapStart: {},
      sectorStart: {},
      subSectorStart: {},
    });
    expect(world.lines()).toHaveLength(1);
  });

  it('no timing metrics: the three raw kinds asked together and read', async () => {
    world.service.sessions.setBulk('s1', {
      metrics: {
        raw_lap_time: [timing({ lap: 1, avi_time: 1000 }), timing({ lap: 2 })],
        raw_sector_time: [
          timing({ lap: 1, scope_name: 'B', start_timestamp: 30, avi_time: 30000 }),
          timing({ lap: 1, scope_name: 'A', start_timestamp: 5, avi_time: 5000 }),
          timing({ lap: 2, scope_name: 'A', avi_time: 95000 }),
          timing({ lap: 2, scope_name: 'C', avi_time: 99000 }),
        ],
        raw_sub_sector_time: [timing({ lap: 2, scope_name: 'T1', avi_time: 97500 })],
      },
    });
    expect(await sessionsApi.getTimingAviTimes('s1')).toEqual({
      lapStart: { 1: 1 },
      sectorStart: { '1:0': 5, '1:1': 30, '2:0': 95 },
      subSectorStart: { '2:T1': 97.5 },
    });
    expect(world.lines().slice(1).sort()).toEqual([
      'GET /telemetry/sessions/s1/metrics?metric_type=raw_lap_time',
      'GET /telemetry/sessions/s1/metrics?metric_type=raw_sector_time',
      'GET /telemetry/sessions/s1/metrics?metric_type=raw_sub_sector_time',
    ]);
    expect(log.mock.calls[0][0]).toBe('[getTimingAviTimes] s1: used RAW metrics');
  });

  it('every request failing: empty tables and "used RAW metrics"', async () => {
    world.service.failNext('/telemetry/sessions/s1/metrics', 500, { times: 4 });
    expect(await sessionsApi.getTimingAviTimes('s1')).toEqual({
      lapStart: {},
      sectorStart: {},
      subSectorStart: {},
    });
    expect(world.lines()).toHaveLength(4);
    expect(log.mock.calls[0][0]).toBe('[getTimingAviTimes] s1: used RAW metrics');
  });
});
