import { describe, expect, it } from 'vitest';
import type { ChannelSeries } from '../api/sessionTypes';
import {
  buildChartRows,
  buildTimeByDistance,
  deltaTText,
  interpolateTime,
  originsOf,
  roundThousandth,
} from './telemetryChartData';

type P = [distance: number, time: number, value: number];
const series = (channel: string, points: P[]): ChannelSeries => ({
  channel,
  unit: 'm/s',
  data: points.map(([distance, time, value]) => ({ distance, time, value })),
});

function rowsWithDeltaT(data: ChannelSeries[], benchmarkData: ChannelSeries[]) {
  const s = originsOf(data, 'distance');
  const b = originsOf(benchmarkData, 'distance');
  return buildChartRows({
    data,
    benchmarkData,
    xAxisMode: 'distance',
    tables: {
      session: buildTimeByDistance(data, s.distance, s.time),
      benchmark: buildTimeByDistance(benchmarkData, b.distance, b.time),
    },
  });
}

describe('roundThousandth', () => {
  it.each([
    [10.0004, 10],
    [10.0005, 10.001],
    [2.0005, 2.001],
    [-0.0015, -0.001],
    [-2.5e-4, 0],
  ])('%f → %f', (value, rounded) => {
    expect(roundThousandth(value)).toBeCloseTo(rounded, 9);
  });

  it('rounds a half towards +∞ where the three-decimal display rounds it away', () => {
    expect(roundThousandth(-0.0005) === 0).toBe(true);
    expect(deltaTText(-0.0005).value).toBe('ΔT: -0.001s');
  });
});

describe('buildTimeByDistance', () => {
  it('keys by distance from the origin, keeps the first time of a key, sorts by distance', () => {
    const table = buildTimeByDistance(
      [
        series('speed', [
          [1210.0004, 5, 1],
          [1210.0001, 6, 2],
          [1200, 3, 0],
        ]),
        series('rpm', [[1205, 4, 0]]),
      ],
      1200,
      3,
    );
    expect(table).toEqual([
      { distance: 0, time: 0 },
      { distance: 5, time: 1 },
      { distance: 10, time: 2 },
    ]);
  });
});

describe('interpolateTime', () => {
  const table = [
    { distance: 0, time: 0 },
    { distance: 50, time: 5 },
    { distance: 100, time: 10 },
    { distance: 200, time: 18 },
  ];
  it.each([
    ['below the first distance', table, -1, undefined],
    ['an empty table', [], 5, undefined],
    ['on an entry', table, 50, 5],
    ['between entries', table, 150, 14],
    ['beyond the last distance', table, 500, 18],
    ['a one-entry table at its distance', [{ distance: 10, time: 3 }], 10, 3],
    ['a one-entry table above it', [{ distance: 10, time: 3 }], 11, 3],
    ['a one-entry table below it', [{ distance: 10, time: 3 }], 9, undefined],
  ])('%s', (_name, t, x, expected) => {
    expect(interpolateTime(t, x)).toBe(expected);
  });
});

describe('buildChartRows', () => {
  it('gives ΔT +0.250 where the driver reaches 100 m a quarter second before the benchmark', () => {
    const rows = rowsWithDeltaT(
      [
        series('speed', [
          [0, 0, 10],
          [100, 10, 30],
        ]),
      ],
      [
        series('speed', [
          [0, 0, 11],
          [100, 10.25, 31],
        ]),
      ],
    );
    const row = rows.find((r) => r.scopeX === 100)!;
    expect(row).toEqual({ scopeX: 100, speed: 30, ref_speed: 31, deltaT: 0.25 });
    expect(deltaTText(row.deltaT!)).toEqual({ value: 'ΔT: +0.250s', remark: '(driver ahead)' });
  });

  it('draws both sides from X = 0 when they start at different distances', () => {
    const rows = rowsWithDeltaT(
      [
        series('speed', [
          [1200, 30, 1],
          [1210, 31, 2],
        ]),
      ],
      [
        series('speed', [
          [1185, 60, 5],
          [1195, 61, 6],
        ]),
      ],
    );
    expect(rows).toEqual([
      { scopeX: 0, speed: 1, ref_speed: 5, deltaT: 0 },
      { scopeX: 10, speed: 2, ref_speed: 6, deltaT: 0 },
    ]);
  });

  it('gives no ΔT on a row with only one side, and uses the benchmark’s last time beyond it', () => {
    const rows = rowsWithDeltaT(
      [
        series('speed', [
          [0, 0, 1],
          [50, 4, 2],
          [100, 8, 3],
        ]),
      ],
      [
        series('speed', [
          [0, 0, 1],
          [100, 9, 2],
        ]),
        series('rpm', [[300, 20, 3]]),
      ],
    );
    expect(rows.map((r) => [r.scopeX, r.deltaT])).toEqual([
      [0, 0],
      [50, undefined],
      [100, 1],
      [300, undefined],
    ]);
    const beyond = rowsWithDeltaT(
      [
        series('speed', [
          [0, 0, 1],
          [200, 12, 2],
        ]),
      ],
      [
        series('speed', [
          [0, 0, 1],
          [100, 9, 2],
          [200.0004, 9.5, 3],
        ]),
      ],
    );
    expect(beyond.at(-1)).toMatchObject({ scopeX: 200, deltaT: -2.5 });
  });

  it('shows the later point of a shared X key and times by the earlier one', () => {
    const data = [
      series('speed', [
        [0, 0, 1],
        [10.0004, 1, 7],
        [10.0001, 2, 8],
      ]),
    ];
    const rows = rowsWithDeltaT(data, [
      series('speed', [
        [0, 0, 1],
        [10, 1, 2],
      ]),
    ]);
    expect(rows.at(-1)).toEqual({ scopeX: 10, speed: 8, ref_speed: 2, deltaT: 0 });
  });

  it('keys by time in time mode and computes no ΔT without tables', () => {
    const rows = buildChartRows({
      data: [
        series('speed', [
          [500, 12.5, 1],
          [600, 13.5, 2],
        ]),
      ],
      benchmarkData: [series('speed', [[0, 2, 3]])],
      xAxisMode: 'time',
    });
    expect(rows).toEqual([
      { scopeX: 0, speed: 1, ref_speed: 3 },
      { scopeX: 1, speed: 2 },
    ]);
  });
});

describe('deltaTText', () => {
  it.each([
    [0, 'ΔT: +0.000s', ''],
    [-0, 'ΔT: +0.000s', ''],
    [-1.5, 'ΔT: -1.500s', '(driver behind)'],
  ])('%f', (deltaT, value, remark) => {
    expect(deltaTText(deltaT)).toEqual({ value, remark });
  });
});
