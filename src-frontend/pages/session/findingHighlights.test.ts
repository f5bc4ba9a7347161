import { describe, expect, it } from 'vitest';
import type { AnalysisResult, Finding } from '../../api/analysisTypes';
import type { TrackPath } from '../../api/sessionTypes';
import { buildFindingHighlights, lapOfFinding } from './findingHighlights';
import type { TimingByScope } from './sessionDerivations';

// The driver's lap: a point every 10 m from 0 to 200 m, lng = station / 10.
const driverPath = (label?: string): TrackPath => ({
  lap_number: 2,
  ...(label ? { label } : {}),
  points: Array.from({ length: 21 }, (_, i) => ({
    lat: 1,
    lng: i,
    speed: 30,
    distance: i * 10,
  })),
});
const benchmarkPath: TrackPath = {
  lap_number: 7,
  label: 'Benchmark Lap 7',
  points: driverPath().points.map((p) => ({ ...p, lat: 9 })),
};
const timing: TimingByScope = new Map([
  ['T1', { entry_station_s: 50, exit_station_s: 70 }],
  ['Turn 4', { entry_station_s: 150, exit_station_s: 170 }],
  ['Sector 2', { entry_station_s: 100, exit_station_s: 120 }],
]);

const finding = (extra: Partial<Finding>): Finding => ({
  id: 'f1',
  category: 'braking',
  severity: 'warning',
  title: 'Brake later',
  description: '',
  quantified_gain: null,
  ...extra,
});
const analysisOf = (...findings: Finding[]): AnalysisResult => ({
  id: 'r1',
  session_id: 's1',
  status: 'complete',
  triggered_by: 'u',
  triggered_at: '',
  findings,
});
const video = (distance_m: number) => ({
  video_file_id: 'driver_video',
  start_timestamp_ms: 0,
  end_timestamp_ms: 1000,
  label: '',
  description: '',
  distance_m,
});
/** The stations of a highlight's points, read back from their lng. */
const stations = (points: [number, number][]) => points.map(([, lng]) => lng * 10);

describe('finding highlights', () => {
  it.each([
    {
      name: 'data references win over transition references',
      finding: finding({
        data_references: [{ start_distance: 20, end_distance: 40 }],
        transition_references: [{ driver_station_s: 100, reference_station_s: 90 }],
      }),
      range: [20, 40],
      points: [20, 30, 40],
    },
    {
      name: 'a reference station below the driver’s: 15 m either side of the driver’s',
      finding: finding({
        transition_references: [{ driver_station_s: 100, reference_station_s: 80 }],
      }),
      range: [85, 115],
      points: [90, 100, 110],
    },
    {
      name: 'a reference station beyond the driver’s stretches to it',
      finding: finding({
        transition_references: [{ driver_station_s: 100, reference_station_s: 130 }],
      }),
      range: [85, 145],
      points: [90, 100, 110, 120, 130, 140],
    },
    {
      name: 'a data reference without its end falls through to the next source',
      finding: finding({
        data_references: [{ start_distance: 20 }],
        transition_references: [{ driver_station_s: 100 }],
      }),
      range: [85, 115],
      points: [90, 100, 110],
    },
    {
      name: 'affected sub-sectors the timing knows; unknown names give nothing',
      finding: finding({ affected_sub_sectors: ['T9', 'T1'], corner_reference: 'Turn 4' }),
      range: [50, 70],
      points: [50, 60, 70],
    },
    {
      name: 'the corner when no sub-sector is known',
      finding: finding({ affected_sub_sectors: ['T9'], corner_reference: 'Turn 4' }),
      range: [150, 170],
      points: [150, 160, 170],
    },
    {
      name: 'affected sector 2 looks up the scope Sector 2',
      finding: finding({ affected_sectors: [2] }),
      range: [100, 120],
      points: [100, 110, 120],
    },
    {
      name: 'video references: 50 m either side, distance 0 gives nothing',
      finding: finding({ video_references: [video(0), video(100)] }),
      range: [50, 150],
      points: [50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150],
    },
    {
      name: 'several stretches: points range after range, outermost stations',
      finding: finding({
        data_references: [
          { start_distance: 150, end_distance: 160 },
          { start_distance: 10, end_distance: 20 },
        ],
      }),
      range: [10, 160],
      points: [150, 160, 10, 20],
    },
  ])('$name', ({ finding: f, range, points }) => {
    const [highlight] = buildFindingHighlights(analysisOf(f), [driverPath()], timing);
    expect([highlight.startStation, highlight.endStation]).toEqual(range);
    expect(stations(highlight.points)).toEqual(points);
    expect(highlight.points.every(([lat]) => lat === 1)).toBe(true);
  });

  it.each([
    ['no source of stretches', finding({ corner_reference: 'Turn 9', affected_sectors: [5] })],
    ['only a video reference at 0 m', finding({ video_references: [video(0)] })],
    [
      'a stretch over one point',
      finding({ data_references: [{ start_distance: 95, end_distance: 105 }] }),
    ],
    [
      'a stretch between points',
      finding({ data_references: [{ start_distance: 91, end_distance: 99 }] }),
    ],
  ])('a finding with %s gets no highlight', (_what, f) => {
    expect(buildFindingHighlights(analysisOf(f), [driverPath()], timing)).toEqual([]);
  });

  it('keeps the findings’ order and carries their references as received', () => {
    const refs = [
      { scope_name: 'T1', from_phase: 'throttle', to_phase: 'brake', driver_station_s: 60 },
    ];
    const highlights = buildFindingHighlights(
      analysisOf(
        finding({ id: 'a', severity: 'critical', title: 'A', transition_references: refs }),
        finding({ id: 'skipped' }),
        finding({ id: 'b', title: 'B', corner_reference: 'Turn 4' }),
      ),
      [driverPath()],
      timing,
    );
    expect(highlights.map((h) => [h.findingId, h.title, h.severity])).toEqual([
      ['a', 'A', 'critical'],
      ['b', 'B', 'warning'],
    ]);
    expect(highlights[0].transitionReferences).toBe(refs);
    expect(highlights[0].cornerReference).toBeUndefined();
    expect(highlights[1].cornerReference).toBe('Turn 4');
  });

  it('lies on the driver’s path, never on the benchmark’s', () => {
    const f = finding({ affected_sectors: [2] });
    const onDriver = buildFindingHighlights(
      analysisOf(f),
      [benchmarkPath, { ...driverPath(), label: 'Lap 2' }],
      timing,
    );
    expect(onDriver[0].points.every(([lat]) => lat === 1)).toBe(true);
    expect(buildFindingHighlights(analysisOf(f), [benchmarkPath], timing)).toEqual([]);
    expect(buildFindingHighlights(analysisOf(f), [driverPath('Ref Lap 1')], timing)).toEqual([]);
  });

  it.each([
    ['no analysis', undefined, [driverPath()]],
    ['no findings', analysisOf(), [driverPath()]],
    ['no paths', analysisOf(finding({ affected_sectors: [2] })), []],
    [
      'a driver path without points',
      analysisOf(finding({ affected_sectors: [2] })),
      [{ lap_number: 1, points: [] }],
    ],
  ])('none with %s', (_what, analysis, paths) => {
    expect(buildFindingHighlights(analysis, paths, timing)).toEqual([]);
  });
});

describe('the lap a finding shows on the map', () => {
  it.each([
    ['its first affected lap', finding({ affected_laps: [4, 2], lap_reference: 3 }), 4],
    [
      'its lap reference when no lap is affected',
      finding({ affected_laps: [], lap_reference: 3 }),
      3,
    ],
    ['none without either', finding({}), undefined],
  ])('%s', (_what, f, lap) => {
    expect(lapOfFinding(analysisOf(f), 'f1')).toBe(lap);
  });

  it('none for a finding outside the analysis', () => {
    expect(lapOfFinding(analysisOf(finding({ affected_laps: [4] })), 'other')).toBeUndefined();
    expect(lapOfFinding(undefined, 'f1')).toBeUndefined();
  });
});
