// Elapsed times, channel series and planar paths from resampled points, worked out by hand.
import { describe, expect, it } from 'vitest';
import { _mapResampledToChannelData, _mapResampledToTrackPath } from './channelData';
import { resampledElapsedTimes } from './sessionRecords';
import type { ResampledPoint } from './sessionTypes';

const pt = (fields: Partial<ResampledPoint>): ResampledPoint => ({
  station_s: 0,
  distance_travelled: 0,
  ...fields,
});

describe('resampledElapsedTimes', () => {
  it.each<[string, ResampledPoint[], number[]]>([
    [
      // 10 m at a mean of (4 + 6) / 2 = 5 m/s: 2 s; by the raw speeds it would be 0.1 s.
      'the smoothed speed where present',
      [
        pt({ station_s: 0, distance_travelled: 0, speed: 100, speed_smooth: 4 }),
        pt({ station_s: 10, distance_travelled: 10, speed: 100, speed_smooth: 6 }),
      ],
      [0, 2],
    ],
    [
      'a null smoothed speed gives way to the speed',
      [
        pt({ station_s: 0, distance_travelled: 0, speed: 5, speed_smooth: null }),
        pt({ station_s: 10, distance_travelled: 10, speed: 5 }),
      ],
      [0, 2],
    ],
    [
      'a mean of 0.05 m/s, and one of exactly 0.1 m/s, add no time',
      [
        pt({ station_s: 0, distance_travelled: 0, speed: 0.04 }),
        pt({ station_s: 1, distance_travelled: 5, speed: 0.06 }),
        pt({ station_s: 2, distance_travelled: 6, speed: 0.1 }),
        pt({ station_s: 3, distance_travelled: 16, speed: 9.9 }),
      ],
      // the last step: 10 m at (0.1 + 9.9) / 2 = 5 m/s
      [0, 0, 0, 2],
    ],
    [
      'out of station order: timed in station order, answered per point',
      [
        pt({ station_s: 20, distance_travelled: 20, speed: 10 }),
        pt({ station_s: 0, distance_travelled: 0, speed: 10 }),
        pt({ station_s: 10, distance_travelled: 10, speed: 10 }),
      ],
      [2, 0, 1],
    ],
    [
      // travelled distance, not the station, sets the step: 25 m at 10 m/s
      'the distance travelled between points, not the station spacing',
      [
        pt({ station_s: 0, distance_travelled: 100, speed: 10 }),
        pt({ station_s: 5, distance_travelled: 125, speed: 10 }),
      ],
      [0, 2.5],
    ],
    [
      'each lap from 0; points without lap_count are lap 0 together',
      [
        pt({ lap_count: 2, station_s: 0, distance_travelled: 0, speed: 20 }),
        pt({ station_s: 0, distance_travelled: 0, speed: 10 }),
        pt({ lap_count: 2, station_s: 10, distance_travelled: 40, speed: 20 }),
        pt({ lap_count: null, station_s: 10, distance_travelled: 30, speed: 10 }),
      ],
      [0, 0, 2, 3],
    ],
  ])('%s', (_name, points, times) => {
    const elapsed = resampledElapsedTimes(points);
    expect(points.map((p) => elapsed.get(p))).toEqual(times);
  });
});

describe('_mapResampledToChannelData', () => {
  const lap = [
    pt({
      lap_count: 1,
      station_s: 100,
      distance_travelled: 0,
      sector: 'S1',
      sub_sector: 'a',
      speed: 10,
      speed_smooth: 12,
      lateral_g: 0.5,
      longitudinal_g: -0.2,
      longitudinal_g_smooth: -0.1,
      rpm: 5000,
    }),
    pt({
      lap_count: 1,
      station_s: 110,
      distance_travelled: 10,
      sector: 'S1',
      sub_sector: 'b',
      speed: 8,
      lateral_g: 0.4,
      lateral_g_smooth: 0.45,
      rpm: null,
    }),
    pt({
      lap_count: 1,
      station_s: 130,
      distance_travelled: 30,
      sector: 'S2',
      speed: 12,
      speed_smooth: 10,
      rpm: '6100' as unknown as number,
    }),
  ];

  it('takes the smoothed value point by point and leaves out only the channel without one', () => {
    // steps: 10 m at (12 + 8) / 2 = 10 m/s, then 20 m at (8 + 10) / 2 = 9 m/s
    const t2 = 1 + 20 / 9;
    expect(
      _mapResampledToChannelData(lap, ['speed', 'lateral_g', 'longitudinal_g', 'rpm', 'brake_pct']),
    ).toEqual([
      {
        channel: 'speed',
        unit: 'm/s',
        data: [
          { distance: 100, time: 0, value: 12 },
          { distance: 110, time: 1, value: 8 },
          { distance: 130, time: t2, value: 10 },
        ],
      },
      {
        channel: 'lateral_g',
        unit: 'g',
        data: [
          { distance: 100, time: 0, value: 0.5 },
          { distance: 110, time: 1, value: 0.45 },
        ],
      },
      { channel: 'longitudinal_g', unit: 'g', data: [{ distance: 100, time: 0, value: -0.1 }] },
      {
        channel: 'rpm',
        unit: 'rpm',
        data: [
          { distance: 100, time: 0, value: 5000 },
          { distance: 130, time: t2, value: 6100 },
        ],
      },
      { channel: 'brake_pct', unit: '', data: [] },
    ]);
  });

  it.each([
    ['a sector', 'S2', undefined, [[130, 0]]],
    ['a sector and a sub-sector', 'S1', 'b', [[110, 0]]],
    ['no match: empty series, no failure', 'S9', undefined, []],
    [
      'empty texts select nothing away',
      '',
      '',
      [
        [100, 0],
        [110, 1],
        [130, 1 + 20 / 9],
      ],
    ],
  ])('a selection of %s times from its own first point', (_name, sector, subSector, expected) => {
    const [speed] = _mapResampledToChannelData(lap, ['speed'], sector, subSector);
    expect(speed.data.map((p) => [p.distance, p.time])).toEqual(expected);
  });

  it('no points at all fails, so the next source is read', () => {
    expect(() => _mapResampledToChannelData([], ['speed'])).toThrow('no resampled data');
    expect(() => _mapResampledToTrackPath([])).toThrow('no resampled data');
  });
});

describe('_mapResampledToTrackPath', () => {
  it('planar points by lap ascending, lap 0 without lap_count, points without coordinates out', () => {
    const paths = _mapResampledToTrackPath([
      pt({ lap_count: 3, station_s: 5, distance_x: 1, distance_y: 2, speed: 9, speed_smooth: 8 }),
      pt({ station_s: 6, distance_x: 3, distance_y: 4, speed: 7 }),
      pt({ lap_count: 3, station_s: 7, distance_x: null, distance_y: 4, speed: 7 }),
      pt({ lap_count: 2, station_s: 8, distance_x: 5, speed: 7 }),
      pt({
        lap_count: 3,
        station_s: 9,
        distance_x: -1,
        distance_y: 0,
        speed: 6,
        speed_smooth: null,
      }),
    ]);
    expect(paths).toEqual([
      { lap_number: 0, points: [{ lat: 4, lng: 3, speed: 7, distance: 6 }] },
      {
        lap_number: 3,
        points: [
          { lat: 2, lng: 1, speed: 8, distance: 5 },
          { lat: 0, lng: -1, speed: 6, distance: 9 },
        ],
      },
    ]);
  });
});
