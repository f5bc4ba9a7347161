// Where on the driver's path each finding of the shown analysis lies, and which lap showing a
// finding on the map selects.
import type { AnalysisResult, Finding } from '../../api/analysisTypes';
import type { TrackPath, TrackPoint } from '../../api/sessionTypes';
import { partitionPaths } from '../../components/trackMap/mapStyle';
import type {
  FindingHighlight,
  LatLngPair,
  MapTransitionReference,
} from '../../components/trackMap/trackMapTypes';
import type { TimingByScope } from './sessionDerivations';

/** Metres either side of a transition that its stretch covers. */
const TRANSITION_MARGIN_M = 15;
/** Metres either side of a video reference's distance. */
const VIDEO_MARGIN_M = 50;

type Range = [start: number, end: number];

const isNumber = (value: unknown): value is number =>
  typeof value === 'number' && Number.isFinite(value);

function scopeRange(timing: TimingByScope, name: string | undefined): Range | undefined {
  const scope = name === undefined ? undefined : timing.get(name);
  return scope ? [scope.entry_station_s, scope.exit_station_s] : undefined;
}

const defined = <T>(list: (T | undefined)[]): T[] => list.filter((x): x is T => x !== undefined);

/** The first source of stretches that gives at least one, in order of precision. */
function findingRanges(finding: Finding, timing: TimingByScope): Range[] {
  const sources: (() => Range[])[] = [
    () =>
      defined(
        (finding.data_references ?? []).map((ref) =>
          isNumber(ref.start_distance) && isNumber(ref.end_distance)
            ? ([ref.start_distance, ref.end_distance] as Range)
            : undefined,
        ),
      ),
    () =>
      defined(
        (finding.transition_references ?? []).map((ref) => {
          const driver = ref.driver_station_s;
          if (!isNumber(driver)) return undefined;
          const reference = ref.reference_station_s;
          const far = isNumber(reference) ? Math.max(driver, reference) : driver;
          return [driver - TRANSITION_MARGIN_M, far + TRANSITION_MARGIN_M] as Range;
        }),
      ),
    () => defined((finding.affected_sub_sectors ?? []).map((name) => scopeRange(timing, name))),
    () => defined([scopeRange(timing, finding.corner_reference)]),
    () => defined((finding.affected_sectors ?? []).map((n) => scopeRange(timing, `Sector ${n}`))),
    () =>
      defined(
        (finding.video_references ?? []).map((ref) =>
          isNumber(ref.distance_m) && ref.distance_m > 0
            ? ([ref.distance_m - VIDEO_MARGIN_M, ref.distance_m + VIDEO_MARGIN_M] as Range)
            : undefined,
        ),
      ),
  ];
  for (const source of sources) {
    const ranges = source();
    if (ranges.length > 0) return ranges;
  }
  return [];
}

const stationOf = (point: TrackPoint) => ('distance' in point ? point.distance : 0);

/** One highlight per finding whose stretches cover at least two points of the driver's path. */
export function buildFindingHighlights(
  analysis: AnalysisResult | undefined,
  paths: TrackPath[],
  timing: TimingByScope,
): FindingHighlight[] {
  const findings = analysis?.findings ?? [];
  if (findings.length === 0 || paths.length === 0) return [];
  // The benchmark's paths are never the driver's, whichever of their labels they carry.
  const driverPoints = partitionPaths(paths).driver[0]?.points ?? [];
  if (driverPoints.length === 0) return [];
  const highlights: FindingHighlight[] = [];
  for (const finding of findings) {
    const ranges = findingRanges(finding, timing);
    if (ranges.length === 0) continue;
    const points: LatLngPair[] = [];
    for (const [start, end] of ranges)
      for (const point of driverPoints) {
        const station = stationOf(point);
        if (station >= start && station <= end) points.push([point.lat, point.lng]);
      }
    if (points.length < 2) continue;
    const highlight: FindingHighlight = {
      findingId: finding.id,
      title: finding.title,
      severity: finding.severity,
      startStation: Math.min(...ranges.map(([start]) => start)),
      endStation: Math.max(...ranges.map(([, end]) => end)),
      points,
      transitionReferences: finding.transition_references as MapTransitionReference[] | undefined,
    };
    if (finding.corner_reference !== undefined)
      highlight.cornerReference = finding.corner_reference;
    highlights.push(highlight);
  }
  return highlights;
}

/** The lap that showing a finding on the map selects; nothing leaves the lap as it is. */
export function lapOfFinding(
  analysis: AnalysisResult | undefined,
  findingId: string,
): number | undefined {
  const finding = analysis?.findings?.find((f) => f.id === findingId);
  if (!finding) return undefined;
  if (finding.affected_laps && finding.affected_laps.length > 0) return finding.affected_laps[0];
  return finding.lap_reference ?? undefined;
}
