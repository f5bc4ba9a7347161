// Lap and sector times as spreads over points, worked out by hand from the points' times.
import { describe, expect, it } from 'vitest';
import { _computeLapTimingFromPoints, markAllBest } from './lapTiming';
import type { LapRecord } from './sessionTypes';

interface Point {
  lap?: number | null;
  t: number;
  sector?: string | null;
}

const timing = (points: Point[]) =>
  _computeLapTimingFromPoints(
    points,
    (p) => p.lap,
    (p) => p.t,
    (p) => p.sector,
  );

describe('_computeLapTimingFromPoints', () => {
  it.each<[string, Point[], LapRecord[]]>([
    [
      'laps met 3, 1, 2 come back 1, 2, 3; a lone point spans 0 and is never best',
      [
        { lap: 3, t: 200 },
        { lap: 3, t: 201.25 },
        { lap: 1, t: 0 },
        { lap: 1, t: 60.5 },
        { lap: 2, t: 100 },
      ],
      [
        { lap_number: 1, lap_time: 60500, is_best: false },
        { lap_number: 2, lap_time: 0, is_best: false },
        { lap_number: 3, lap_time: 1250, is_best: true },
      ],
    ],
    [
      'the spread is largest minus smallest, whatever the order of the points',
      [
        { lap: 1, t: 30 },
        { lap: 1, t: 10 },
        { lap: 1, t: 20 },
      ],
      [{ lap_number: 1, lap_time: 20000, is_best: true }],
    ],
    [
      'points without a lap are skipped, lap 0 is a lap',
      [{ lap: null, t: 0 }, { t: 500 }, { lap: 0, t: 7 }, { lap: 0, t: 9 }],
      [{ lap_number: 0, lap_time: 2000, is_best: true }],
    ],
    [
      'sectors by their first time, ties in order of appearance; a lap without sectors has none',
      [
        { lap: 2, t: 0, sector: 'B' },
        { lap: 2, t: 0, sector: 'A' },
        { lap: 2, t: 4, sector: 'A' },
        { lap: 2, t: 1.5, sector: 'B' },
        { lap: 2, t: -1, sector: 'C' },
        { lap: 2, t: 5 },
        { lap: 1, t: 0, sector: null },
        { lap: 1, t: 3, sector: '' },
      ],
      [
        { lap_number: 1, lap_time: 3000, is_best: true },
        {
          lap_number: 2,
          lap_time: 6000,
          sector_names: ['C', 'B', 'A'],
          sector_times: [0, 1500, 4000],
          is_best: false,
        },
      ],
    ],
    [
      'of two equal best times the lap met first is marked, not the lower number',
      [
        { lap: 5, t: 0 },
        { lap: 5, t: 90 },
        { lap: 4, t: 100 },
        { lap: 4, t: 190 },
      ],
      [
        { lap_number: 4, lap_time: 90000, is_best: false },
        { lap_number: 5, lap_time: 90000, is_best: true },
      ],
    ],
    [
      'times keep their fractions of a millisecond',
      [
        { lap: 1, t: 0 },
        { lap: 1, t: 61.0005 },
      ],
      [{ lap_number: 1, lap_time: 61000.5, is_best: true }],
    ],
    [
      'an hours-long lap',
      [
        { lap: 1, t: 0 },
        { lap: 1, t: 3723.456 },
      ],
      [{ lap_number: 1, lap_time: 3723456, is_best: true }],
    ],
    ['no points, no laps', [], []],
  ])('%s', (_name, points, expected) => {
    const laps = timing(points);
    expect(laps.map((l) => ({ ...l, lap_time: Number(l.lap_time.toFixed(6)) }))).toEqual(expected);
    for (const lap of laps) expect(lap).not.toHaveProperty('sub_sector_names');
  });
});

describe('markAllBest', () => {
  const laps = (times: number[]): LapRecord[] =>
    times.map((lap_time, i) => ({ lap_number: i + 1, lap_time, is_best: true }));

  it.each([
    ['every lap of the smallest positive time', [91, 90, 90], [false, true, true]],
    ['times of 0 and below never count', [0, -3, 95], [false, false, true]],
    ['no positive time: none is best, old marks cleared', [0, 0], [false, false]],
    ['a single lap', [88], [true]],
  ])('%s', (_name, times, marks) => {
    expect(markAllBest(laps(times)).map((l) => l.is_best)).toEqual(marks);
  });
});
