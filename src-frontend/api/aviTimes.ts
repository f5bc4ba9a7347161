// Where laps, sectors and sub-sectors begin in a session's on-board video, from the timing
// metrics, else from the raw timing metrics. No failed request fails the read.
import { getMetrics } from './sessionQueries';
import type { AviTimes, MetricRecord, MetricsReply } from './sessionTypes';

const present = <T>(value: T | null | undefined): value is T =>
  value !== undefined && value !== null;
const values = (reply: MetricsReply | undefined): Array<Record<string, unknown>> =>
  (Array.isArray(reply?.metrics) ? reply.metrics : []).map(
    (record: MetricRecord) => (record?.value ?? {}) as Record<string, unknown>,
  );

/** Names ordered by their smallest start time. */
function orderByFirstStart(records: Array<Record<string, unknown>>, startKey: string): string[] {
  const firstStart = new Map<string, number>();
  for (const value of records) {
    const name = value.scope_name;
    const start = value[startKey];
    if (typeof name !== 'string' || !present(start)) continue;
    const known = firstStart.get(name);
    if (known === undefined || (start as number) < known) firstStart.set(name, start as number);
  }
  return [...firstStart.entries()].sort((a, b) => a[1] - b[1]).map(([name]) => name);
}

function logTables(id: string, kind: string, times: AviTimes, sectorOrder: string[]): void {
  console.log(`[getTimingAviTimes] ${id}: used ${kind} metrics`, {
    laps: Object.keys(times.lapStart).length,
    sectors: Object.keys(times.sectorStart).length,
    subSectors: Object.keys(times.subSectorStart).length,
    sectorOrder,
    lapStartValues: times.lapStart,
  });
}

const emptyTimes = (): AviTimes => ({ lapStart: {}, sectorStart: {}, subSectorStart: {} });

export async function getTimingAviTimes(id: string): Promise<AviTimes> {
  try {
    const timing = values(await getMetrics(id, 'timing'));
    if (timing.length > 0) {
      const times = emptyTimes();
      const sectorOrder = orderByFirstStart(
        timing.filter((v) => v.scope === 'sector'),
        'entry_timestamp',
      );
      for (const value of timing) {
        const lap = value.lap_count as number;
        const avi = value.avi_time as number;
        const name = value.scope_name;
        if (!present(lap) || !present(avi) || !present(value.scope)) continue;
        if (value.scope === 'lap') times.lapStart[lap] = avi / 1000;
        else if (value.scope === 'sector' && typeof name === 'string') {
          const place = sectorOrder.indexOf(name);
          if (place >= 0) times.sectorStart[`${lap}:${place}`] = avi / 1000;
        } else if (value.scope === 'sub_sector' && typeof name === 'string') {
          times.subSectorStart[`${lap}:${name}`] = avi / 1000;
        }
      }
      logTables(id, 'TIMING', times, sectorOrder);
      return times;
    }
  } catch {
    // the raw timing metrics answer instead
  }

  const orEmpty = (reply: Promise<MetricsReply>) =>
    reply.catch((): MetricsReply => ({ metrics: [] }));
  const [laps, sectors, subSectors] = (
    await Promise.all([
      orEmpty(getMetrics(id, 'raw_lap_time')),
      orEmpty(getMetrics(id, 'raw_sector_time')),
      orEmpty(getMetrics(id, 'raw_sub_sector_time')),
    ])
  ).map(values);
  const times = emptyTimes();
  for (const value of laps) {
    if (present(value.lap) && present(value.avi_time))
      times.lapStart[value.lap as number] = (value.avi_time as number) / 1000;
  }
  const sectorOrder = orderByFirstStart(sectors, 'start_timestamp');
  for (const value of sectors) {
    if (!present(value.lap) || !present(value.scope_name) || !present(value.avi_time)) continue;
    const place = sectorOrder.indexOf(value.scope_name as string);
    if (place >= 0) times.sectorStart[`${value.lap}:${place}`] = (value.avi_time as number) / 1000;
  }
  for (const value of subSectors) {
    if (!present(value.lap) || !present(value.scope_name) || !present(value.avi_time)) continue;
    times.subSectorStart[`${value.lap}:${value.scope_name}`] = (value.avi_time as number) / 1000;
  }
  logTables(id, 'RAW', times, sectorOrder);
  return times;
}
