// Where in a session's on-board video a lap, sector or sub-sector begins: the video times the
// timing metrics carry, else the lap timing's sums from the lap's start.
import type { AviTimes, LapRecord, SectorHierarchy } from '../../api/sessionTypes';
import { isGenericSubSector } from '../format';

/** One side's seek inputs: its video times and its laps; `offset` shifts every answer. */
export interface SeekSide {
  aviTimes: AviTimes | null | undefined;
  laps: LapRecord[];
  offset: number;
}

export interface SeekNames {
  sectorNames: string[];
  sectorHierarchy: SectorHierarchy;
}

export function seekingAvailable(aviTimes: AviTimes | null | undefined): aviTimes is AviTimes {
  return !!aviTimes && Object.keys(aviTimes.lapStart ?? {}).length > 0;
}

// Any table of the video times may be absent.
const own = <T>(
  table: Record<string | number, T> | undefined,
  key: string | number,
): T | undefined => (table && Object.hasOwn(table, key) ? table[key] : undefined);

const seconds = (ms: number | undefined) => (Number(ms) || 0) / 1000;

export function sectorStartOffset(lap: LapRecord | undefined, index: number): number {
  if (!lap?.sector_times || index <= 0) return 0;
  let sum = 0;
  for (let i = 0; i < index; i++) sum += seconds(lap.sector_times[i]);
  return sum;
}

export function lapSeek(side: SeekSide, lap: number): number | null {
  if (!seekingAvailable(side.aviTimes)) return null;
  const start = own(side.aviTimes.lapStart, lap);
  return start === undefined ? null : start + side.offset;
}

export function sectorSeek(side: SeekSide, lap: number, index: number): number | null {
  if (!seekingAvailable(side.aviTimes)) return null;
  const direct = own(side.aviTimes.sectorStart, `${lap}:${index}`);
  if (direct !== undefined) return direct + side.offset;
  const start = own(side.aviTimes.lapStart, lap);
  if (start === undefined) return null;
  const record = side.laps.find((l) => l.lap_number === lap);
  return start + sectorStartOffset(record, index) + side.offset;
}

export function subSectorSeek(
  side: SeekSide,
  names: SeekNames,
  lap: number,
  name: string,
  index: number,
): number | null {
  if (!seekingAvailable(side.aviTimes)) return null;
  const direct = own(side.aviTimes.subSectorStart, `${lap}:${name}`);
  if (direct !== undefined) return direct + side.offset;
  const base = sectorSeek(side, lap, index);
  if (base === null) return null;
  const record = side.laps.find((l) => l.lap_number === lap);
  const listed = record?.sub_sector_names?.[index];
  const times = record?.sub_sector_times?.[index];
  if (listed && times) {
    const until = listed.indexOf(name);
    const count = until < 0 ? listed.length : until;
    let sum = 0;
    for (let i = 0; i < count; i++) sum += seconds(times[i]);
    return base + sum;
  }
  const sector = names.sectorNames[index];
  const children = sector !== undefined ? own(names.sectorHierarchy, sector) : undefined;
  if (!children) return base;
  const real = children.filter((n) => !isGenericSubSector(n));
  const k = real.indexOf(name);
  if (k < 0) return base;
  if (times) {
    let sum = 0;
    for (let i = 0; i < Math.min(k, times.length); i++) sum += seconds(times[i]);
    return base + sum;
  }
  const sectorTime = record?.sector_times?.[index];
  if (typeof sectorTime === 'number' && sectorTime > 0)
    return base + (k / real.length) * (sectorTime / 1000);
  return base;
}
