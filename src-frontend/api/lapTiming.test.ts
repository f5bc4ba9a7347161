import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import metricsFixture from './fixtures/lapTimingMetrics.json';
import resampledFixture from './fixtures/resampledLaps.json';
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

const fake = () => world.service.sessions;
const lap = (lap_count: number, total_time: number, extra: object = {}) => ({
  scope_id: `L${lap_count}`,
  value: { scope: 'lap', lap_count, total_time, ...extra },
});
const rawRows = (laps: Array<[number, number[], string?]>) =>
  laps.flatMap(([lapNumber, times, sector]) =>
    times.map((timestamp) => ({ timestamp, lap: lapNumber, sector })),
  );

describe('from the timing metrics', () => {
  it('builds laps, sectors in entry order and sub-sectors by section map, parent, span, last', async () => {
    fake().addCircuit(metricsFixture.circuit);
    fake().addSession({ id: 's1', circuit_id: 'C1' });
    fake().setBulk('s1', { metrics: { timing: metricsFixture.metrics } });
    expect(await sessionsApi.getLapTiming('s1')).toEqual(metricsFixture.expected);
    expect(world.lines()).toEqual([
      'GET /telemetry/sessions/s1/metrics?metric_type=timing',
      'GET /telemetry/sessions/s1',
      'GET /circuits/C1',
    ]);
  });

  it.each([
    ['no circuit on the session', { circuit_id: null }, false],
    ['the circuit read fails', { circuit_id: 'gone' }, true],
  ])('%s: only the section parents are lost', async (_, fields, asksCircuit) => {
    fake().addSession({ id: 's1', ...fields });
    fake().setBulk('s1', { metrics: { timing: metricsFixture.metrics } });
    const laps = await sessionsApi.getLapTiming('s1');
    // Without the map, "T1 entry" follows its own parent S1.
    expect(laps[2].sub_sector_names).toEqual([
      ['T1 entry', 'T1 exit'],
      ['Early', 'Mid'],
    ]);
    expect(world.lines().includes(`GET /circuits/gone`)).toBe(asksCircuit);
  });

  it('marks only the first of two equal best laps; getAllLaps marks both', async () => {
    fake().addSession({ id: 's1' });
    fake().setBulk('s1', { metrics: { timing: [lap(2, 90), lap(1, 91), lap(3, 90)] } });
    const first = await sessionsApi.getLapTiming('s1');
    expect(first.map((l) => [l.lap_number, l.is_best])).toEqual([
      [1, false],
      [2, true],
      [3, false],
    ]);
    const all = await sessionsApi.getAllLaps('s1');
    expect(all.map((l) => [l.lap_number, l.is_best])).toEqual([
      [1, false],
      [2, true],
      [3, true],
    ]);
  });
});

describe('fallbacks', () => {
  it('timing records without lap_count fall back to the resampled points (aligned failing: plain)', async () => {
    fake().addSession({ id: 's1' });
    fake().setBulk('s1', {
      metrics: { timing: [{ scope_id: 'x', value: { scope: 'lap', total_time: 80 } }] },
      resampled: resampledFixture.points,
    });
    expect(await sessionsApi.getLapTiming('s1')).toEqual(resampledFixture.expected);
    expect(world.lines()).toEqual([
      'GET /telemetry/sessions/s1/metrics?metric_type=timing',
      'GET /telemetry/sessions/s1/position-resampled-aligned?flatten=true',
      'GET /telemetry/sessions/s1/position-resampled?flatten=true',
    ]);
  });

  it('an aligned read without points fails the resampled source without asking the plain read', async () => {
    fake().addSession({ id: 's1' });
    fake().setBulk('s1', {
      aligned: [],
      resampled: resampledFixture.points,
      data: rawRows([[4, [10, 12.5, 13], 'S1']]),
    });
    expect(await sessionsApi.getLapTiming('s1')).toEqual([
      { lap_number: 4, lap_time: 3000, sector_names: ['S1'], sector_times: [3000], is_best: true },
    ]);
    expect(world.lines()).toEqual([
      'GET /telemetry/sessions/s1/metrics?metric_type=timing',
      'GET /telemetry/sessions/s1/position-resampled-aligned?flatten=true',
      'GET /telemetry/sessions/s1/data?downsample=5&flatten=true',
    ]);
  });

  it('raw rows: laps in order, sectors by first time, rows without lap skipped', async () => {
    fake().addSession({ id: 's1' });
    fake().setBulk('s1', {
      columnar: true,
      data: [
        ...rawRows([
          [3, [200, 201], 'B'],
          [3, [150, 151.5], 'A'],
          [1, [0, 60.25]],
          [2, [100, 110]],
        ]),
        { timestamp: 5, lap: null, sector: 'A' },
      ],
    });
    expect(await sessionsApi.getLapTiming('s1')).toEqual([
      { lap_number: 1, lap_time: 60250, is_best: false },
      { lap_number: 2, lap_time: 10000, is_best: true },
      {
        lap_number: 3,
        lap_time: 51000,
        sector_names: ['A', 'B'],
        sector_times: [1500, 1000],
        is_best: false,
      },
    ]);
  });

  it('a session without raw rows answers no laps, not an error, when the others fail', async () => {
    fake().addSession({ id: 's1' });
    fake().setBulk('s1', { data: [] });
    expect(await sessionsApi.getLapTiming('s1')).toEqual([]);
  });

  it("only the raw source's failure reaches the caller", async () => {
    fake().addSession({ id: 's1' });
    await expect(sessionsApi.getLapTiming('s1')).rejects.toMatchObject({ status: 404 });
  });
});

describe('getAllLaps', () => {
  it('merges raw, then resampled, then metrics by lap, whole records, and never fails', async () => {
    fake().addSession({ id: 's1' });
    fake().setBulk('s1', {
      data: rawRows([
        [1, [0, 100]],
        [2, [0, 99]],
        [3, [0, 97]],
      ]),
      resampled: resampledFixture.points,
      metrics: {
        timing: [
          {
            scope_id: 'S',
            value: { scope: 'sector', scope_name: 'S1', lap_count: 2, total_time: 30 },
          },
        ],
      },
    });
    expect(await sessionsApi.getAllLaps('s1')).toEqual(
      [
        resampledFixture.expected[0],
        { lap_number: 2, lap_time: 0, sector_names: ['S1'], sector_times: [30000], is_best: false },
        { lap_number: 3, lap_time: 97000, is_best: false },
      ].map((l, i) => ({ ...l, is_best: i === 0 })),
    );
    world.clearLog();
    expect(await sessionsApi.getAllLaps('nothing')).toEqual([]);
  });
});
