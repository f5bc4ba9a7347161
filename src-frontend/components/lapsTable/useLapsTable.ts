// The Timing table's model: the complete laps, the widest list of sector names, the bests, the
// benchmark's row, and the reader's choices (absolute times or deltas, the opened sectors).
import { useMemo, useState } from 'react';
import type { LapRecord } from '../../api/sessionTypes';
import { filterCompleteLaps, type BenchmarkLap } from '../benchmarkLaps';

export type DeltaChoice = 'Absolute' | 'Deltas vs Ref';

const smallestPositive = (values: Array<number | undefined>) => {
  const positive = values.filter((v): v is number => v !== undefined && v > 0);
  return positive.length > 0 ? Math.min(...positive) : 0;
};

function useTableModel(
  laps: LapRecord[],
  benchmarkLap: BenchmarkLap | null | undefined,
  benchmarkLaps: LapRecord[],
) {
  return useMemo(() => {
    // Laps without sectors come through the filter as they came, with their source's marks.
    const complete = filterCompleteLaps(laps);
    const bestTime = smallestPositive(complete.map((row) => row.lap_time));
    const rows = complete.map((row) => ({
      ...row,
      is_best: bestTime > 0 && row.lap_time === bestTime,
    }));
    let sectorNames: string[] = [];
    for (const row of rows)
      if ((row.sector_names?.length ?? 0) > sectorNames.length) sectorNames = row.sector_names!;
    const hasSubSectors = rows.some((row) =>
      (row.sub_sector_names ?? []).some((names) => names.length > 0),
    );
    const bestLapTime = rows.find((row) => row.is_best)?.lap_time ?? 0;
    const benchmarkRow = benchmarkLap
      ? benchmarkLaps.find((lap) => lap.lap_number === benchmarkLap.lap_number)
      : undefined;
    const bestSector = sectorNames.map((_, i) =>
      smallestPositive(rows.map((row) => row.sector_times?.[i])),
    );
    const bestSubSector = hasSubSectors
      ? sectorNames.map((_, i) => {
          const count = Math.max(0, ...rows.map((row) => row.sub_sector_names?.[i]?.length ?? 0));
          return Array.from({ length: count }, (_, k) =>
            smallestPositive(rows.map((row) => row.sub_sector_times?.[i]?.[k])),
          );
        })
      : [];
    return {
      rows,
      sectorNames,
      hasSubSectors,
      bestLapTime,
      benchmarkRow,
      bestSector,
      bestSubSector,
    };
  }, [laps, benchmarkLap, benchmarkLaps]);
}

export function useLapsTable(
  laps: LapRecord[],
  benchmarkLap: BenchmarkLap | null | undefined,
  benchmarkLaps: LapRecord[],
) {
  const [open, setOpen] = useState<Set<string>>(() => new Set());
  const [choice, setChoice] = useState<DeltaChoice>('Absolute');
  const model = useTableModel(laps, benchmarkLap, benchmarkLaps);
  const { benchmarkRow } = model;
  const benchmarkTime = benchmarkRow?.lap_time ?? 0;
  const hasBenchmark = !!benchmarkRow && benchmarkTime > 0;
  const toggle = (key: string) =>
    setOpen((keys) => {
      const next = new Set(keys);
      if (!next.delete(key)) next.add(key);
      return next;
    });
  return {
    ...model,
    open,
    toggle,
    choice,
    setChoice,
    benchmarkTime,
    benchmarkSectors: benchmarkRow?.sector_times ?? [],
    benchmarkSubSectors: benchmarkRow?.sub_sector_times ?? [],
    hasBenchmark,
    deltas: choice === 'Deltas vs Ref' && hasBenchmark,
    absolute: choice === 'Absolute',
  };
}

export type LapsTableModel = ReturnType<typeof useLapsTable>;
