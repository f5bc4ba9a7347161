// Colours, labels and geometry of the track map, free of Leaflet so they test on their own.
import type { TrackPath } from '../../api/sessionTypes';
import type { FindingHighlight, LatLngPair, MapTransitionReference } from './trackMapTypes';

export const LAP_COLORS = ['#3b82f6', '#ef4444', '#22c55e', '#f59e0b', '#8b5cf6', '#ec4899'];
export const REFERENCE_COLOR = '#9ca3af';
export const MAP_BACKGROUND = '#1a1a2e';

export function phaseColor(phase: string | undefined): string {
  switch (phase) {
    case 'brake':
    case 'brake_turn':
      return '#ef4444';
    case 'throttle':
    case 'turn_throttle':
      return '#22c55e';
    case 'turn':
      return '#3b82f6';
    default:
      return '#888';
  }
}

const SEVERITY_COLORS: Record<string, string> = {
  critical: '#ef4444',
  warning: '#f59e0b',
  suggestion: '#eab308',
  info: '#3b82f6',
};

export function severityColor(severity: string | undefined): string {
  return (
    (severity !== undefined && Object.hasOwn(SEVERITY_COLORS, severity)
      ? SEVERITY_COLORS[severity]
      : undefined) ?? '#888'
  );
}

export function phaseLabel(phase: string | undefined): string {
  return (phase ?? '').replaceAll('_', ' ');
}

export function isReferencePath(path: TrackPath): boolean {
  const label = path.label ?? '';
  return label.startsWith('Ref ') || label.startsWith('Benchmark Lap');
}

export function partitionPaths(paths: TrackPath[]): {
  driver: TrackPath[];
  reference: TrackPath[];
} {
  const driver: TrackPath[] = [];
  const reference: TrackPath[] = [];
  for (const path of paths) (isReferencePath(path) ? reference : driver).push(path);
  return { driver, reference };
}

export function driverLabel(path: TrackPath): string {
  return path.label || `Lap ${path.lap_number}`;
}

export function referenceLabel(path: TrackPath): string {
  return path.label || `Ref Lap ${path.lap_number}`;
}

export function nearestPointByStation(
  station: number,
  points: TrackPath['points'],
): LatLngPair | undefined {
  let best: TrackPath['points'][number] | undefined;
  let bestGap = Infinity;
  for (const point of points) {
    const gap = Math.abs(('distance' in point ? point.distance : 0) - station);
    if (gap < bestGap) {
      best = point;
      bestGap = gap;
    }
  }
  return best ? [best.lat, best.lng] : undefined;
}

/** Clockwise from up, in degrees: lat grows upwards and lng to the right on the planar map. */
export function headingDegrees(a: LatLngPair, b: LatLngPair): number {
  return (Math.atan2(b[1] - a[1], b[0] - a[0]) * 180) / Math.PI;
}

/** The corners of all points, or nothing when no path has a point. */
export function pathBounds(paths: TrackPath[]): [LatLngPair, LatLngPair] | null {
  let south = Infinity;
  let west = Infinity;
  let north = -Infinity;
  let east = -Infinity;
  for (const path of paths)
    for (const p of path.points) {
      if (!Number.isFinite(p.lat) || !Number.isFinite(p.lng)) continue;
      south = Math.min(south, p.lat);
      north = Math.max(north, p.lat);
      west = Math.min(west, p.lng);
      east = Math.max(east, p.lng);
    }
  return south <= north
    ? [
        [south, west],
        [north, east],
      ]
    : null;
}

export interface LapAnnotation {
  key: string;
  label: string;
  color: string;
  start: LatLngPair;
  end: LatLngPair;
  arrowAt: LatLngPair;
  heading: number;
}

/** Start, end and direction of every driver path of two or more points. */
export function lapAnnotations(driverPaths: TrackPath[]): LapAnnotation[] {
  const out: LapAnnotation[] = [];
  driverPaths.forEach((path, i) => {
    const n = path.points.length;
    if (n < 2) return;
    const at = (j: number): LatLngPair => [path.points[j].lat, path.points[j].lng];
    const k = Math.floor(n * 0.25);
    out.push({
      key: `${i}-${path.lap_number}`,
      label: driverLabel(path),
      color: LAP_COLORS[i % LAP_COLORS.length],
      start: at(0),
      end: at(n - 1),
      arrowAt: at(k),
      heading: headingDegrees(at(k), at(Math.min(k + 1, n - 1))),
    });
  });
  return out;
}

export interface TransitionPair {
  reference: MapTransitionReference;
  color: string;
  driverAt: LatLngPair;
  referenceAt?: LatLngPair;
  gap?: number;
}

/** Where the selected finding's transitions sit on the driver's and the reference's path. */
export function transitionPairs(
  highlight: FindingHighlight | undefined,
  driverPaths: TrackPath[],
  referencePaths: TrackPath[],
): TransitionPair[] {
  if (!highlight) return [];
  const driverPoints = driverPaths[0]?.points ?? [];
  const firstReference = referencePaths[0]?.points ?? [];
  const referencePoints = firstReference.length > 0 ? firstReference : driverPoints;
  const pairs: TransitionPair[] = [];
  for (const reference of highlight.transitionReferences ?? []) {
    if (typeof reference.driver_station_s !== 'number') continue;
    const driverAt = nearestPointByStation(reference.driver_station_s, driverPoints);
    if (!driverAt) continue;
    const pair: TransitionPair = { reference, color: phaseColor(reference.to_phase), driverAt };
    if (typeof reference.reference_station_s === 'number') {
      pair.referenceAt = nearestPointByStation(reference.reference_station_s, referencePoints);
      pair.gap = Math.round(reference.driver_station_s - reference.reference_station_s);
    }
    pairs.push(pair);
  }
  return pairs;
}

export function capitalise(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}
