import { describe, expect, it } from 'vitest';
import type { LapRecord, MetricRecord, SectorHierarchy, TrackPath } from '../../api/sessionTypes';
import {
  buildTimingByScope,
  buildTransitionMarkers,
  deriveSectorNames,
  filterValidLaps,
  isSectorScope,
  nearestPoint,
} from './sessionDerivations';

const lap = (lap_number: number, lap_time: number, extra: Partial<LapRecord> = {}): LapRecord => ({
  lap_number,
  lap_time,
  is_best: false,
  ...extra,
});

describe('filterValidLaps', () => {
  it.each([
    {
      name: 'keeps the band around the mean of positive times and marks the best',
      laps: [lap(1, 0), lap(2, 90_000), lap(3, 100_000), lap(4, 200_000)],
      kept: [2, 3],
      best: [2],
    },
    {
      name: 'marks every lap of the smallest time',
      laps: [lap(1, 60_000), lap(2, 60_000), lap(3, 61_000)],
      kept: [1, 2, 3],
      best: [1, 2],
    },
    {
      name: 'drops laps of exactly half or one and a half times the mean',
      // mean 100: 50 and 150 sit on the band's edges
      laps: [lap(1, 50), lap(2, 100), lap(3, 150)],
      kept: [2],
      best: [2],
    },
  ])('$name', ({ laps, kept, best }) => {
    const result = filterValidLaps(laps);
    expect(result.map((l) => l.lap_number)).toEqual(kept);
    expect(result.filter((l) => l.is_best).map((l) => l.lap_number)).toEqual(best);
  });

  it.each([
    ['no positive lap time', [lap(1, 0, { is_best: true }), lap(2, -5)]],
    ['all positive laps outside the band', [lap(1, 1), lap(2, 1000, { is_best: true })]],
  ])('answers the input unchanged with %s', (_name, laps) => {
    // one lap of 1 and one of 1000: mean 500.5, band 250.25..750.75 holds neither
    expect(filterValidLaps(laps)).toBe(laps);
  });

  it('answers copies and leaves the input alone', () => {
    const input = [lap(1, 100, { is_best: false })];
    const [copy] = filterValidLaps(input);
    expect(copy.is_best).toBe(true);
    expect(input[0].is_best).toBe(false);
  });
});

describe('deriveSectorNames', () => {
  it.each([
    {
      name: 'the longest list, the earliest on a tie',
      laps: [
        lap(1, 1, { sector_names: ['A'] }),
        lap(2, 1, { sector_names: ['S1', 'S2'] }),
        lap(3, 1, { sector_names: ['T1', 'T2'] }),
        lap(4, 1),
      ],
      hierarchy: { X: [] },
      names: ['S1', 'S2'],
    },
    {
      name: 'the hierarchy when no lap names sectors',
      laps: [lap(1, 1, { sector_names: [] })],
      hierarchy: { 'Sector 1': ['1a'], 'Sector 2': [] },
      names: ['Sector 1', 'Sector 2'],
    },
    { name: 'nothing at all', laps: [], hierarchy: {}, names: [] },
  ])('$name', ({ laps, hierarchy, names }) => {
    expect(deriveSectorNames(laps, hierarchy as SectorHierarchy)).toEqual(names);
  });
});

describe('isSectorScope', () => {
  it.each([
    ['Sector 2', true],
    ['sub_sector 1A', true],
    ['Sub-Sector 3', true],
    ['subsector', true],
    ['SUB SECTOR', true],
    ['sub  sector', false],
    ['Turn 4', false],
    ['lap', false],
  ])('%s → %s', (scope, expected) => {
    expect(isSectorScope(scope)).toBe(expected);
  });
});

const point = (lat: number, distance?: number) =>
  distance === undefined
    ? { lat, lng: lat * 10, speed: 0, time: 0 }
    : { lat, lng: lat * 10, speed: 0, distance };

describe('nearestPoint', () => {
  it.each([
    ['the first of two equally near points', 15, [point(1, 10), point(2, 20)], 1],
    ['the nearest point', 19, [point(1, 10), point(2, 20)], 2],
    ['a point without distance counts as 0', 1, [point(1, 10), point(2)], 2],
  ])('%s', (_n, station, points, lat) => {
    expect(nearestPoint(station, points)?.lat).toBe(lat);
  });
  it('finds nothing among no points', () => {
    expect(nearestPoint(1, [])).toBeUndefined();
  });
});

const transition = (scope_id: string, value: Record<string, unknown>): MetricRecord => ({
  scope_id,
  value: {
    from_phase: 'brake',
    to_phase: 'turn',
    speed_at_transition: 20,
    total_g: 1.2,
    ...value,
  },
});

describe('buildTransitionMarkers', () => {
  const paths: TrackPath[] = [
    { lap_number: 3, points: [point(9, 0)] },
    { lap_number: 3, points: [point(1, 0), point(2, 100)] },
    { lap_number: 4, points: [point(5, 0)] },
  ];
  const benchmarkPaths: TrackPath[] = [
    { lap_number: 7, label: 'Benchmark Lap 7', points: [point(7, 0), point(8, 100)] },
  ];
  const transitions = [
    transition('Turn 4', { lap_count: 3, transition_station_s: 90, scope_name: 'T4' }),
    transition('Sector 2', { lap_count: 3, transition_station_s: 90 }),
    transition('', { lap_count: 3, transition_station_s: 90 }),
    transition('Turn 5', { lap_count: 4, transition_station_s: 0 }),
    transition('Turn 6', { lap_count: 3, transition_station_s: 10 }),
  ];
  const benchmarkTransitions = [
    transition('Turn 1', { lap_count: 7, transition_station_s: 80 }),
    transition('Turn 2', { lap_count: 3, transition_station_s: 80 }),
  ];

  it('places the selected lap’s transitions, then the benchmark lap’s', () => {
    const markers = buildTransitionMarkers({
      selectedLap: 3,
      paths,
      benchmarkPaths,
      transitions,
      benchmarkTransitions,
      benchmarkLapNumber: 7,
    });
    expect(markers.map((m) => [m.scopeName, m.lat, m.isReference])).toEqual([
      ['T4', 2, false],
      ['Turn 6', 1, false],
      ['Turn 1', 8, true],
    ]);
    expect(markers[0]).toMatchObject({
      lng: 20,
      transitionStationS: 90,
      fromPhase: 'brake',
      toPhase: 'turn',
      speedAtTransition: 20,
      totalG: 1.2,
      lapNumber: 3,
    });
  });

  it.each([undefined, null])('answers none without a selected lap (%s)', (selectedLap) => {
    expect(
      buildTransitionMarkers({
        selectedLap,
        paths,
        benchmarkPaths,
        transitions,
        benchmarkTransitions,
        benchmarkLapNumber: 7,
      }),
    ).toEqual([]);
  });

  it('places no transition without a lap number on lap 0', () => {
    expect(
      buildTransitionMarkers({
        selectedLap: 0,
        paths: [{ lap_number: 0, points: [point(1, 0)] }],
        benchmarkPaths: [{ lap_number: 0, points: [point(2, 0)] }],
        transitions: [
          transition('Turn 1', { transition_station_s: 5 }),
          transition('Turn 2', { lap_count: null }),
        ],
        benchmarkTransitions: [transition('Turn 1', { transition_station_s: 5 })],
        benchmarkLapNumber: 0,
      }),
    ).toEqual([]);
  });

  it('skips transitions of a lap without points', () => {
    expect(
      buildTransitionMarkers({
        selectedLap: 9,
        paths,
        benchmarkPaths: [],
        transitions: [transition('Turn 1', { lap_count: 9, transition_station_s: 1 })],
        benchmarkTransitions: [transition('Turn 1', { lap_count: 7, transition_station_s: 1 })],
        benchmarkLapNumber: 7,
      }),
    ).toEqual([]);
  });
});

describe('buildTimingByScope', () => {
  it('names scopes by scope_name, else scope_id; the first record of a name wins', () => {
    const timing = buildTimingByScope([
      { scope_id: 'a', value: { scope_name: 'Turn 1', entry_station_s: 10, exit_station_s: 20 } },
      { scope_id: 'Turn 1', value: { entry_station_s: 99, exit_station_s: 99 } },
      { scope_id: 'Turn 2', value: { entry_station_s: 30, exit_station_s: 40 } },
      { scope_id: '', value: { entry_station_s: 1, exit_station_s: 2 } },
    ]);
    expect([...timing.entries()]).toEqual([
      ['Turn 1', { entry_station_s: 10, exit_station_s: 20 }],
      ['Turn 2', { entry_station_s: 30, exit_station_s: 40 }],
    ]);
  });
});
