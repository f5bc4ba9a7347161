// What the session page derives from its queries' replies: the laps worth comparing, the sector
// names, the phase transitions placed on the map and the stations of each timed scope.
import type {
  LapRecord,
  MetricRecord,
  SectorHierarchy,
  TrackPath,
  TrackPoint,
} from '../../api/sessionTypes';
import type { MapTransitionMarker } from '../../components/trackMap/trackMapTypes';

/** A map marker of a phase transition, with its station along the lap. */
export interface TransitionMarker extends MapTransitionMarker {
  transitionStationS: number;
}

export type TimingByScope = Map<string, { entry_station_s: number; exit_station_s: number }>;

/** Laps within 0.5–1.5× the mean positive lap time, best marked anew; the input when none pass. */
export function filterValidLaps(laps: LapRecord[]): LapRecord[] {
  const timed = laps.filter((lap) => lap.lap_time > 0);
  if (timed.length === 0) return laps;
  const mean = timed.reduce((sum, lap) => sum + lap.lap_time, 0) / timed.length;
  const kept = timed.filter((lap) => lap.lap_time > 0.5 * mean && lap.lap_time < 1.5 * mean);
  if (kept.length === 0) return laps;
  const best = Math.min(...kept.map((lap) => lap.lap_time));
  return kept.map((lap) => ({ ...lap, is_best: lap.lap_time === best }));
}

/** The longest lap's sector names (earliest on a tie), else the hierarchy's sectors. */
export function deriveSectorNames(laps: LapRecord[], hierarchy: SectorHierarchy): string[] {
  let longest: string[] = [];
  for (const lap of laps) {
    const names = lap.sector_names ?? [];
    if (names.length > longest.length) longest = names;
  }
  return longest.length > 0 ? longest : Object.keys(hierarchy);
}

const SECTOR_SCOPE = /^(sector|sub[ _-]?sector)/i;

/** Sector and sub-sector scopes carry no transitions of their own. */
export function isSectorScope(scopeId: string): boolean {
  return SECTOR_SCOPE.test(scopeId);
}

function pointDistance(point: TrackPoint): number {
  return 'distance' in point && typeof point.distance === 'number' ? point.distance : 0;
}

/** The point nearest the station along the centreline; the first on a tie. */
export function nearestPoint(station: number, points: TrackPoint[]): TrackPoint | undefined {
  let nearest: TrackPoint | undefined;
  let gap = Infinity;
  for (const point of points) {
    const d = Math.abs(pointDistance(point) - station);
    if (d < gap) {
      gap = d;
      nearest = point;
    }
  }
  return nearest;
}

const num = (value: unknown): number => (typeof value === 'number' ? value : Number(value ?? 0));
const text = (value: unknown): string => (typeof value === 'string' ? value : '');

function markersOf(
  records: MetricRecord[],
  lapNumber: number | null | undefined,
  pointsOfLap: (lap: number) => TrackPoint[],
  isReference: boolean,
): TransitionMarker[] {
  const markers: TransitionMarker[] = [];
  for (const record of records) {
    if (!record.scope_id || isSectorScope(record.scope_id)) continue;
    const value = record.value ?? {};
    // A transition without a lap number belongs to no lap, not to lap 0.
    if (value.lap_count === undefined || value.lap_count === null) continue;
    const lap = num(value.lap_count);
    if (lap !== lapNumber) continue;
    const station = num(value.transition_station_s);
    const point = nearestPoint(station, pointsOfLap(lap));
    if (!point) continue;
    markers.push({
      lat: point.lat,
      lng: point.lng,
      transitionStationS: station,
      fromPhase: text(value.from_phase),
      toPhase: text(value.to_phase),
      speedAtTransition: num(value.speed_at_transition),
      totalG: num(value.total_g),
      lapNumber: lap,
      isReference,
      scopeName: text(value.scope_name) || record.scope_id || '',
    });
  }
  return markers;
}

export interface TransitionInputs {
  selectedLap: number | null | undefined;
  paths: TrackPath[];
  benchmarkPaths: TrackPath[];
  transitions: MetricRecord[];
  benchmarkTransitions: MetricRecord[];
  benchmarkLapNumber: number | undefined;
}

/** The selected lap's transitions followed by the benchmark lap's; none without a selected lap. */
export function buildTransitionMarkers(inputs: TransitionInputs): TransitionMarker[] {
  if (inputs.selectedLap === undefined || inputs.selectedLap === null) return [];
  const byLap = new Map<number, TrackPoint[]>();
  for (const path of inputs.paths) byLap.set(path.lap_number, path.points);
  const benchmarkPoints = inputs.benchmarkPaths[0]?.points ?? [];
  return [
    ...markersOf(inputs.transitions, inputs.selectedLap, (lap) => byLap.get(lap) ?? [], false),
    ...markersOf(
      inputs.benchmarkTransitions,
      inputs.benchmarkLapNumber,
      () => benchmarkPoints,
      true,
    ),
  ];
}

/** Entry and exit stations per scope name; the first record of a name wins. */
export function buildTimingByScope(records: MetricRecord[]): TimingByScope {
  const timing: TimingByScope = new Map();
  for (const record of records) {
    const value = record.value ?? {};
    const name = text(value.scope_name) || record.scope_id;
    if (!name || timing.has(name)) continue;
    timing.set(name, {
      entry_station_s: num(value.entry_station_s),
      exit_station_s: num(value.exit_station_s),
    });
  }
  return timing;
}

/** The metrics list of a reply; a missing list is empty. */
export function metricsOf(reply: { metrics?: MetricRecord[] } | undefined): MetricRecord[] {
  return Array.isArray(reply?.metrics) ? reply.metrics : [];
}
