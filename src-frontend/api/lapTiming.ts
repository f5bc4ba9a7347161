// One record per lap with its lap, sector and sub-sector times, derived from whatever the
// session has: the service's timing metrics, the resampled points, or the raw rows.
import { apiRequest } from '../client/apiClient';
import { circuitsApi } from './circuitsApi';
import { firstOf } from './firstOf';
import { flattenedRows, resampledElapsedTimes } from './sessionRecords';
import { getMetrics, sessionPath } from './sessionQueries';
import type { LapRecord, RawDataRow, ResampledPoint, ServiceSessionRecord } from './sessionTypes';

// Reasons that only move on to the next source; never shown.
export const NO_TIMING_METRICS = 'no timing metrics';
export const NO_TIMING_LAPS = 'no timing metrics with lap data';
export const NO_RESAMPLED_DATA = 'no resampled data';

const present = <T>(value: T | null | undefined): value is T =>
  value !== undefined && value !== null;
const nonEmptyText = (value: unknown): value is string => typeof value === 'string' && value !== '';

interface TimedSector {
  time: number;
  entry: number;
  exit: number;
}

interface TimedSubSector {
  time: number;
  entry: number;
  parent?: string;
}

interface LapEntry {
  lap: number;
  total: number;
  sectors: Map<string, TimedSector>;
  subSectors: Map<string, TimedSubSector>;
}

/** Marks the first lap with the smallest positive time as best, then orders by lap number. */
function markFirstBestAndSort(laps: LapRecord[]): LapRecord[] {
  let best: LapRecord | undefined;
  for (const lap of laps)
    if (lap.lap_time > 0 && (!best || lap.lap_time < best.lap_time)) best = lap;
  for (const lap of laps) lap.is_best = lap === best;
  return laps.sort((a, b) => a.lap_number - b.lap_number);
}

/** Sub-sector names per sector: the section map's parent, the sub-sector's own parent, the
 * sector whose span holds its entry, else the last sector. */
function assignSubSectors(
  sectorNames: string[],
  sectors: Map<string, TimedSector>,
  subSectors: Map<string, TimedSubSector>,
  sectionParents: Map<string, string> | null,
): string[][] {
  const lists = sectorNames.map(() => [] as string[]);
  const placeOf = (name: string | undefined) =>
    name === undefined ? -1 : sectorNames.indexOf(name);
  const ordered = [...subSectors.entries()].sort((a, b) => a[1].entry - b[1].entry);
  for (const [name, sub] of ordered) {
    let place = placeOf(sectionParents?.get(name));
    if (place < 0) place = placeOf(sub.parent);
    if (place < 0) {
      place = sectorNames.findIndex((sector) => {
        const span = sectors.get(sector)!;
        return span.entry <= sub.entry && span.exit > sub.entry;
      });
    }
    if (place < 0) place = sectorNames.length - 1;
    lists[place].push(name);
  }
  return lists;
}

async function sectionParentsOf(id: string): Promise<Map<string, string> | null> {
  try {
    const session = await apiRequest<ServiceSessionRecord>(sessionPath(id));
    if (!nonEmptyText(session?.circuit_id)) return null;
    const circuit = await circuitsApi.get(session.circuit_id);
    const sections = Array.isArray(circuit?.sections) ? circuit.sections : [];
    if (sections.length === 0) return null;
    const parents = new Map<string, string>();
    for (const section of sections) {
      if (nonEmptyText(section?.label) && nonEmptyText(section?.parent_sector))
        parents.set(section.label, section.parent_sector);
    }
    return parents;
  } catch {
    return null;
  }
}

export async function _getLapTimingFromMetrics(id: string): Promise<LapRecord[]> {
  const reply = await getMetrics(id, 'timing');
  const metrics = Array.isArray(reply?.metrics) ? reply.metrics : [];
  if (metrics.length === 0) throw new Error(NO_TIMING_METRICS);

  const laps = new Map<number, LapEntry>();
  for (const record of metrics) {
    const value = (record?.value ?? {}) as Record<string, unknown>;
    const scope = value.scope;
    const name = nonEmptyText(value.scope_name) ? value.scope_name : undefined;
    const lap = value.lap_count as number | null | undefined;
    const total = value.total_time as number | null | undefined;
    if (!present(lap) || !present(total) || !nonEmptyText(scope)) continue;
    let entry = laps.get(lap);
    if (!entry) {
      entry = { lap, total: 0, sectors: new Map(), subSectors: new Map() };
      laps.set(lap, entry);
    }
    const entryTime = (value.entry_timestamp as number | null | undefined) ?? 0;
    if (scope === 'lap') {
      entry.total = total;
    } else if (scope === 'sector' && name !== undefined) {
      const exit = (value.exit_timestamp as number | null | undefined) ?? 0;
      entry.sectors.set(name, { time: total, entry: entryTime, exit });
    } else if (scope === 'sub_sector' && name !== undefined) {
      const parent = typeof value.parent_sector === 'string' ? value.parent_sector : undefined;
      entry.subSectors.set(name, { time: total, entry: entryTime, parent });
    }
  }
  if (laps.size === 0) throw new Error(NO_TIMING_LAPS);

  const sectionParents = await sectionParentsOf(id);
  const records: LapRecord[] = [];
  for (const entry of laps.values()) {
    const record: LapRecord = {
      lap_number: entry.lap,
      lap_time: entry.total * 1000,
      is_best: false,
    };
    if (entry.sectors.size > 0) {
      const names = [...entry.sectors.entries()]
        .sort((a, b) => a[1].entry - b[1].entry)
        .map(([name]) => name);
      record.sector_names = names;
      record.sector_times = names.map((name) => entry.sectors.get(name)!.time * 1000);
      if (entry.subSectors.size > 0) {
        const assigned = assignSubSectors(names, entry.sectors, entry.subSectors, sectionParents);
        record.sub_sector_names = assigned;
        record.sub_sector_times = assigned.map((list) =>
          list.map((name) => entry.subSectors.get(name)!.time * 1000),
        );
      }
    }
    records.push(record);
  }
  return markFirstBestAndSort(records);
}

/** Lap and sector times as spreads of the points' times (seconds) within each lap and sector. */
export function _computeLapTimingFromPoints<P>(
  points: P[],
  lapOf: (point: P) => number | null | undefined,
  timeOf: (point: P) => number,
  sectorOf: (point: P) => string | null | undefined,
): LapRecord[] {
  interface Span {
    min: number;
    max: number;
  }
  const widen = (span: Span | undefined, time: number): Span =>
    span
      ? { min: Math.min(span.min, time), max: Math.max(span.max, time) }
      : { min: time, max: time };
  const laps = new Map<number, { span?: Span; sectors: Map<string, Span> }>();
  for (const point of points) {
    const lap = lapOf(point);
    if (!present(lap)) continue;
    let entry = laps.get(lap);
    if (!entry) {
      entry = { sectors: new Map() };
      laps.set(lap, entry);
    }
    const time = timeOf(point);
    entry.span = widen(entry.span, time);
    const sector = sectorOf(point);
    if (nonEmptyText(sector)) entry.sectors.set(sector, widen(entry.sectors.get(sector), time));
  }
  const records: LapRecord[] = [];
  for (const [lap, entry] of laps) {
    const span = entry.span!;
    const record: LapRecord = {
      lap_number: lap,
      lap_time: (span.max - span.min) * 1000,
      is_best: false,
    };
    if (entry.sectors.size > 0) {
      const ordered = [...entry.sectors.entries()].sort((a, b) => a[1].min - b[1].min);
      record.sector_names = ordered.map(([name]) => name);
      record.sector_times = ordered.map(([, s]) => (s.max - s.min) * 1000);
    }
    records.push(record);
  }
  return markFirstBestAndSort(records);
}

/** The aligned points, or the plain ones when the aligned read fails. */
export function resampledPointsWithFallback(path: string): Promise<ResampledPoint[]> {
  return firstOf([
    () => flattenedRows<ResampledPoint>(`${path}/position-resampled-aligned`),
    () => flattenedRows<ResampledPoint>(`${path}/position-resampled`),
  ]);
}

export async function _getLapTimingFromResampled(id: string): Promise<LapRecord[]> {
  const points = await resampledPointsWithFallback(sessionPath(id));
  if (points.length === 0) throw new Error(NO_RESAMPLED_DATA);
  const elapsed = resampledElapsedTimes(points);
  return _computeLapTimingFromPoints(
    points,
    (p) => p.lap_count,
    (p) => elapsed.get(p)!,
    (p) => p.sector,
  );
}

export async function _getLapTimingFromRaw(id: string): Promise<LapRecord[]> {
  const rows = await flattenedRows<RawDataRow>(`${sessionPath(id)}/data?downsample=5`);
  if (rows.length === 0) return [];
  return _computeLapTimingFromPoints(
    rows,
    (r) => r.lap,
    (r) => r.timestamp,
    (r) => r.sector,
  );
}

/** The first source that does not fail: timing metrics, resampled points, raw rows. */
export function getLapTiming(id: string): Promise<LapRecord[]> {
  return firstOf([
    () => _getLapTimingFromMetrics(id),
    () => _getLapTimingFromResampled(id),
    () => _getLapTimingFromRaw(id),
  ]);
}

/** All three sources merged by lap (metrics over resampled over raw, whole records); never fails. */
export async function getAllLaps(id: string): Promise<LapRecord[]> {
  const [raw, resampled, metrics] = await Promise.allSettled([
    _getLapTimingFromRaw(id),
    _getLapTimingFromResampled(id),
    _getLapTimingFromMetrics(id),
  ]);
  const merged = new Map<number, LapRecord>();
  for (const outcome of [raw, resampled, metrics]) {
    if (outcome.status !== 'fulfilled') continue;
    for (const record of outcome.value) merged.set(record.lap_number, { ...record });
  }
  const laps = [...merged.values()].sort((a, b) => a.lap_number - b.lap_number);
  return markAllBest(laps);
}

/** Marks every lap whose time equals the smallest positive time. */
export function markAllBest(laps: LapRecord[]): LapRecord[] {
  const positive = laps.map((lap) => lap.lap_time).filter((time) => time > 0);
  const best = positive.length > 0 ? Math.min(...positive) : undefined;
  for (const lap of laps) lap.is_best = best !== undefined && lap.lap_time === best;
  return laps;
}
