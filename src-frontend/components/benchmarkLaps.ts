// The benchmark lap record and the filter that keeps only laps with every sector and
// sub-sector time.
import type { LapRecord } from '../api/sessionTypes';

export interface BenchmarkLap {
  session_id: string;
  session_name: string;
  lap_number: number;
  throttle_channel: string | undefined;
  brake_channel: string | undefined;
}

const timed = (value: number | undefined) => value !== undefined && value !== null && value !== 0;

/** The complete laps as copies, with the best (smallest positive time) marked anew. */
export function filterCompleteLaps(laps: LapRecord[]): LapRecord[] {
  const sectors = Math.max(0, ...laps.map((lap) => lap.sector_names?.length ?? 0));
  if (sectors === 0) return laps;
  const subCounts = Array.from({ length: sectors }, (_, d) =>
    Math.max(0, ...laps.map((lap) => lap.sub_sector_names?.[d]?.length ?? 0)),
  );
  const kept = laps.filter((lap) =>
    subCounts.every((subs, d) => {
      if (!timed(lap.sector_times?.[d])) return false;
      for (let g = 0; g < subs; g++) if (!timed(lap.sub_sector_times?.[d]?.[g])) return false;
      return true;
    }),
  );
  if (kept.length === 0) return [];
  const positive = kept.map((lap) => lap.lap_time).filter((time) => time > 0);
  const best = positive.length > 0 ? Math.min(...positive) : undefined;
  return kept.map((lap) => ({ ...lap, is_best: best !== undefined && lap.lap_time === best }));
}

/** A listed session's name: its own, else the file name without a final ".vbo". */
export function listedSessionName(session: {
  session_name?: string | null;
  filename?: string | null;
}): string {
  if (session.session_name) return session.session_name;
  const file = session.filename ?? '';
  return file.toLowerCase().endsWith('.vbo') ? file.slice(0, -4) : file;
}
