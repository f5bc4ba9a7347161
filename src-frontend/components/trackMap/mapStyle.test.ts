import { describe, expect, it } from 'vitest';
import type { TrackPath } from '../../api/sessionTypes';
import type { MapTransitionReference } from './trackMapTypes';
import {
  headingDegrees,
  lapAnnotations,
  nearestPointByStation,
  partitionPaths,
  pathBounds,
  phaseColor,
  phaseLabel,
  severityColor,
  transitionPairs,
} from './mapStyle';

/** A path through the given [lat, lng] pairs, stations 0, 10, 20, … */
function path(points: Array<[number, number]>, label?: string, lap = 1): TrackPath {
  return {
    lap_number: lap,
    label,
    points: points.map(([lat, lng], i) => ({ lat, lng, speed: 20, distance: i * 10 })),
  };
}

describe('track map geometry', () => {
  it.each([
    ['up', [0, 0], [1, 0], 0],
    ['right', [0, 0], [0, 1], 90],
    ['down', [0, 0], [-1, 0], 180],
    ['left', [0, 0], [0, -1], -90],
  ] as const)('heading %s', (_what, a, b, degrees) => {
    expect(headingDegrees([...a], [...b])).toBeCloseTo(degrees);
  });

  it('arrows sit a quarter in and aim at the next point; one point gets no markers', () => {
    const four = path([
      [0, 0],
      [0, 1],
      [0, 2],
      [-1, 2],
    ]);
    const two = path(
      [
        [0, 0],
        [1, 0],
      ],
      'Lap 2',
      2,
    );
    const one = path([[5, 5]], undefined, 3);
    const marks = lapAnnotations([four, two, one]);
    expect(marks).toHaveLength(2);
    expect(marks[0]).toMatchObject({
      label: 'Lap 1',
      color: '#3b82f6',
      start: [0, 0],
      end: [-1, 2],
      arrowAt: [0, 1],
      heading: 90,
    });
    expect(marks[1]).toMatchObject({
      label: 'Lap 2',
      color: '#ef4444',
      arrowAt: [0, 0],
      heading: 0,
    });
  });

  it('"Ref " and "Benchmark Lap" labels are reference paths, order kept', () => {
    const paths = [
      path([[0, 0]], 'Lap 4', 4),
      path([[0, 0]], 'Benchmark Lap 7', 7),
      path([[0, 0]], 'Ref Lap 2', 2),
      path([[0, 0]], 'Reference', 9),
    ];
    const { driver, reference } = partitionPaths(paths);
    expect(driver.map((p) => p.lap_number)).toEqual([4, 9]);
    expect(reference.map((p) => p.lap_number)).toEqual([7, 2]);
    expect(lapAnnotations(driver)).toEqual([]);
  });

  it('bounds span every point, and are absent when the paths hold none', () => {
    expect(
      pathBounds([
        path([
          [1, 5],
          [3, 2],
        ]),
        path([[-1, 4]]),
      ]),
    ).toEqual([
      [-1, 2],
      [3, 5],
    ]);
    expect(pathBounds([])).toBeNull();
    expect(pathBounds([{ lap_number: 1, points: [] }])).toBeNull();
  });

  it('the nearest point by station, first on a tie, missing stations counting as 0', () => {
    const p = path([
      [0, 0],
      [1, 1],
      [2, 2],
    ]).points;
    expect(nearestPointByStation(14, p)).toEqual([1, 1]);
    expect(nearestPointByStation(15, p)).toEqual([1, 1]);
    expect(nearestPointByStation(99, [])).toBeUndefined();
    expect(nearestPointByStation(3, [{ lat: 7, lng: 8, speed: 0, time: 1 }])).toEqual([7, 8]);
  });

  it.each([
    ['brake', '#ef4444', 'brake'],
    ['brake_turn', '#ef4444', 'brake turn'],
    ['throttle', '#22c55e', 'throttle'],
    ['turn_throttle', '#22c55e', 'turn throttle'],
    ['turn', '#3b82f6', 'turn'],
    ['coast', '#888', 'coast'],
  ])('phase %s', (phase, color, label) => {
    expect(phaseColor(phase)).toBe(color);
    expect(phaseLabel(phase)).toBe(label);
  });

  it('severity colours, unknown ones grey', () => {
    expect(
      ['critical', 'warning', 'suggestion', 'info', 'toString', 'x'].map(severityColor),
    ).toEqual(['#ef4444', '#f59e0b', '#eab308', '#3b82f6', '#888', '#888']);
  });
});

describe('transition pairs of the selected finding', () => {
  const driverPath = path([
    [0, 0],
    [0, 1],
    [0, 2],
    [0, 3],
  ]);
  const highlight = (refs: MapTransitionReference[]) => ({
    findingId: 'f1',
    title: 't',
    severity: 'warning',
    startStation: 0,
    endStation: 0,
    points: [],
    transitionReferences: refs,
  });

  it('gap rounded to whole metres, placed on the reference path', () => {
    const reference = path(
      [
        [5, 0],
        [5, 1],
        [5, 2],
      ],
      'Benchmark Lap 3',
    );
    const [pair] = transitionPairs(
      highlight([{ driver_station_s: 22.5, reference_station_s: 10, to_phase: 'throttle' }]),
      [driverPath],
      [reference],
    );
    expect(pair).toMatchObject({
      driverAt: [0, 2],
      referenceAt: [5, 1],
      gap: 13,
      color: '#22c55e',
    });
    const [half] = transitionPairs(
      highlight([{ driver_station_s: 10, reference_station_s: 12.5 }]),
      [driverPath],
      [reference],
    );
    expect(half.gap).toBe(-2);
  });

  it('without a reference station only the driver dot; without a reference path, the driver path', () => {
    const pairs = transitionPairs(
      highlight([
        { driver_station_s: 10 },
        { driver_station_s: 30, reference_station_s: 0 },
        { reference_station_s: 5 },
      ]),
      [driverPath],
      [],
    );
    expect(pairs).toHaveLength(2);
    expect(pairs[0]).toMatchObject({ driverAt: [0, 1] });
    expect(pairs[0].referenceAt).toBeUndefined();
    expect(pairs[1]).toMatchObject({ driverAt: [0, 3], referenceAt: [0, 0], gap: 30 });
  });

  it('nothing without a driver path or a selected highlight', () => {
    expect(transitionPairs(highlight([{ driver_station_s: 1 }]), [], [])).toEqual([]);
    expect(transitionPairs(undefined, [driverPath], [])).toEqual([]);
  });
});
