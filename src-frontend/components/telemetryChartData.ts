// The rows the telemetry chart draws, and the time difference to the benchmark along the scope.
import type { ChannelSeries } from '../api/sessionTypes';

export type XAxisMode = 'distance' | 'time';

export interface TimeAtDistance {
  distance: number;
  time: number;
}

export type ChartRow = { scopeX: number; deltaT?: number } & Record<string, number>;

/** To the thousandth, halves towards +∞; this is the keying rule, not the display rule. */
export function roundThousandth(value: number): number {
  return Math.round(value * 1000) / 1000;
}

interface Origins {
  x: number;
  time: number;
  distance: number;
}

export function originsOf(series: ChannelSeries[], mode: XAxisMode): Origins {
  let x = Infinity;
  let time = Infinity;
  let distance = Infinity;
  for (const s of series)
    for (const p of s.data) {
      x = Math.min(x, p[mode]);
      time = Math.min(time, p.time);
      distance = Math.min(distance, p.distance);
    }
  const orZero = (v: number) => (v === Infinity ? 0 : v);
  return { x: orZero(x), time: orZero(time), distance: orZero(distance) };
}

/** Time since the origin at each distance since the origin; the first point of a distance wins. */
export function buildTimeByDistance(
  series: ChannelSeries[],
  distanceOrigin: number,
  timeOrigin: number,
): TimeAtDistance[] {
  const table = new Map<number, number>();
  for (const s of series)
    for (const p of s.data) {
      const key = roundThousandth(p.distance - distanceOrigin);
      if (!table.has(key)) table.set(key, p.time - timeOrigin);
    }
  return [...table.entries()]
    .map(([distance, time]) => ({ distance, time }))
    .sort((a, b) => a.distance - b.distance);
}

export function interpolateTime(table: TimeAtDistance[], x: number): number | undefined {
  if (table.length === 0 || x < table[0].distance) return undefined;
  const last = table[table.length - 1];
  if (x > last.distance) return last.time;
  let low = 0;
  let high = table.length - 1;
  while (high - low > 1) {
    const mid = Math.floor((low + high) / 2);
    if (table[mid].distance <= x) low = mid;
    else high = mid;
  }
  const a = table[low];
  const b = table[high];
  if (a.distance === b.distance) return a.time;
  return a.time + ((x - a.distance) / (b.distance - a.distance)) * (b.time - a.time);
}

function valueMaps(series: ChannelSeries[], mode: XAxisMode, originX: number) {
  return series.map((s) => {
    const values = new Map<number, number>();
    for (const p of s.data) values.set(roundThousandth(p[mode] - originX), p.value);
    return { key: s.channel, values };
  });
}

export interface ChartRowsInput {
  data: ChannelSeries[];
  benchmarkData: ChannelSeries[];
  xAxisMode: XAxisMode;
  /** Present only where ΔT is computed. */
  tables?: { session: TimeAtDistance[]; benchmark: TimeAtDistance[] };
}

export function buildChartRows({ data, benchmarkData, xAxisMode, tables }: ChartRowsInput) {
  const session = valueMaps(data, xAxisMode, originsOf(data, xAxisMode).x);
  const benchmark = valueMaps(benchmarkData, xAxisMode, originsOf(benchmarkData, xAxisMode).x);
  const xs = new Set<number>();
  for (const side of [session, benchmark])
    for (const s of side) for (const x of s.values.keys()) xs.add(x);
  return [...xs]
    .sort((a, b) => a - b)
    .map((scopeX) => {
      const row = { scopeX } as ChartRow;
      let hasSession = false;
      let hasBenchmark = false;
      for (const s of session) {
        const v = s.values.get(scopeX);
        if (v !== undefined) {
          row[s.key] = v;
          hasSession = true;
        }
      }
      for (const s of benchmark) {
        const v = s.values.get(scopeX);
        if (v !== undefined) {
          row[`ref_${s.key}`] = v;
          hasBenchmark = true;
        }
      }
      if (tables && hasSession && hasBenchmark) {
        const tSession = interpolateTime(tables.session, scopeX);
        const tBenchmark = interpolateTime(tables.benchmark, scopeX);
        if (tSession !== undefined && tBenchmark !== undefined)
          row.deltaT = roundThousandth(tBenchmark - tSession);
      }
      return row;
    });
}

/** "ΔT: +0.250s" and its remark, as the hover box shows it. */
export function deltaTText(deltaT: number): { value: string; remark: string } {
  const value = `ΔT: ${deltaT >= 0 ? '+' : ''}${deltaT.toFixed(3)}s`;
  const remark = deltaT > 0 ? '(driver ahead)' : deltaT < 0 ? '(driver behind)' : '';
  return { value, remark };
}
