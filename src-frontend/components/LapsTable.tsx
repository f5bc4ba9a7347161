// The "Timing" tab's table: laps with sector times, bests, deltas, sub-sector breakdowns and the
// benchmark's banner.
import clsx from 'clsx';
import { Fragment, useMemo, useState } from 'react';
import type { LapRecord } from '../api/sessionTypes';
import { filterCompleteLaps, type BenchmarkLap } from './benchmarkLaps';
import { formatLapTime, isGenericSubSector } from './format';
import { formatBenchmarkDelta, formatBestDelta } from './lapDeltas';

export interface LapsTableProps {
  laps: LapRecord[];
  benchmarkLap?: BenchmarkLap | null;
  benchmarkLaps: LapRecord[];
}

type DeltaChoice = 'Absolute' | 'Deltas vs Ref';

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
    const rows = filterCompleteLaps(laps);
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

export function LapsTable({ laps, benchmarkLap, benchmarkLaps }: LapsTableProps) {
  const [open, setOpen] = useState<Set<string>>(() => new Set());
  const [choice, setChoice] = useState<DeltaChoice>('Absolute');
  const model = useTableModel(laps, benchmarkLap, benchmarkLaps);
  const { rows, sectorNames, hasSubSectors, bestLapTime, benchmarkRow, bestSector, bestSubSector } =
    model;
  const benchmarkTime = benchmarkRow?.lap_time ?? 0;
  const benchmarkSectors = benchmarkRow?.sector_times ?? [];
  const benchmarkSubSectors = benchmarkRow?.sub_sector_times ?? [];
  const hasBenchmark = !!benchmarkRow && benchmarkTime > 0;
  const deltas = choice === 'Deltas vs Ref' && hasBenchmark;
  const absolute = choice === 'Absolute';
  const toggle = (key: string) =>
    setOpen((keys) => {
      const next = new Set(keys);
      if (!next.delete(key)) next.add(key);
      return next;
    });
  const time = (ms: number | undefined) => (ms !== undefined && ms > 0 ? formatLapTime(ms) : '-');

  return (
    <>
      {hasBenchmark && (
        <div className="timing-header-controls">
          <div className="benchmark-lap-banner">
            <span className="benchmark-lap-banner-label">Benchmark:</span>
            <span className="mono benchmark-lap-banner-time">{formatLapTime(benchmarkTime)}</span>
            {benchmarkSectors.length > 0 &&
              sectorNames.map((name, i) => (
                <span key={i} className="benchmark-lap-banner-sector">
                  <span className="benchmark-sector-label">{name}:</span>
                  <span className="mono">{time(benchmarkSectors[i])}</span>
                </span>
              ))}
          </div>
          <div className="delta-toggle-container">
            <div className="period-toggle">
              {(['Absolute', 'Deltas vs Ref'] as const).map((option) => (
                <button
                  key={option}
                  type="button"
                  className={clsx('toggle-btn', choice === option && 'active')}
                  onClick={() => setChoice(option)}
                >
                  {option}
                </button>
              ))}
            </div>
          </div>
        </div>
      )}
      <table className="data-table timing-table">
        <thead>
          <tr>
            <th>Lap</th>
            <th>Lap Time</th>
            {sectorNames.map((name, i) => (
              <th key={i}>{name}</th>
            ))}
            <th>{deltas ? 'Δ vs Benchmark' : 'Δ vs Best'}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => {
            const openSectors = sectorNames
              .map((_, i) => i)
              .filter((i) => hasSubSectors && open.has(`${row.lap_number}:${i}`));
            const subRows = Math.max(
              0,
              ...openSectors.map((i) => row.sub_sector_names?.[i]?.length ?? 0),
            );
            return (
              <Fragment key={row.lap_number}>
                <tr className={clsx(row.is_best && 'best-lap-row')}>
                  <td>
                    {row.lap_number}
                    {row.is_best && <span className="best-badge">★</span>}
                  </td>
                  <td className="mono">
                    {deltas
                      ? formatBenchmarkDelta(row.lap_time, benchmarkTime)
                      : formatLapTime(row.lap_time)}
                  </td>
                  {sectorNames.map((_, i) => {
                    const value = row.sector_times?.[i];
                    const key = `${row.lap_number}:${i}`;
                    const drillable = hasSubSectors && (row.sub_sector_names?.[i]?.length ?? 0) > 0;
                    const isOpen = open.has(key);
                    return (
                      <td
                        key={i}
                        className={clsx(
                          'mono',
                          absolute &&
                            value !== undefined &&
                            value > 0 &&
                            value === bestSector[i] &&
                            'best-sector',
                          drillable && 'drillable-cell',
                          drillable && isOpen && 'drilled',
                        )}
                        style={drillable ? { cursor: 'pointer' } : undefined}
                        title={drillable ? 'Click to show sub-sector breakdown' : undefined}
                        onClick={
                          drillable
                            ? (event) => {
                                event.stopPropagation();
                                toggle(key);
                              }
                            : undefined
                        }
                      >
                        {drillable && (
                          <span
                            className={clsx('expand-chevron', isOpen && 'open')}
                            style={{ marginRight: 4, fontSize: 10 }}
                          >
                            ▾
                          </span>
                        )}
                        {deltas
                          ? formatBenchmarkDelta(value ?? 0, benchmarkSectors[i] ?? 0)
                          : time(value)}
                      </td>
                    );
                  })}
                  <td className="mono">
                    {deltas
                      ? formatBenchmarkDelta(row.lap_time, benchmarkTime)
                      : formatBestDelta(row.lap_time - bestLapTime)}
                  </td>
                </tr>
                {Array.from({ length: subRows }, (_, k) => (
                  <tr key={`${row.lap_number}-ss-${k}`} className="sub-sector-row">
                    <td />
                    <td />
                    {sectorNames.map((_, i) => {
                      const name = row.sub_sector_names?.[i]?.[k];
                      if (!openSectors.includes(i) || name === undefined) return <td key={i} />;
                      const generic = isGenericSubSector(name);
                      const value = row.sub_sector_times?.[i]?.[k];
                      const best =
                        absolute &&
                        !generic &&
                        value !== undefined &&
                        value > 0 &&
                        value === bestSubSector[i]?.[k];
                      return (
                        <td
                          key={i}
                          className={clsx(
                            'mono sub-sector-time',
                            best && 'best-sector',
                            generic && 'generic-sub-sector',
                          )}
                        >
                          <span className="sub-sector-name">{name}</span>{' '}
                          {!generic &&
                            (deltas
                              ? formatBenchmarkDelta(value ?? 0, benchmarkSubSectors[i]?.[k] ?? 0)
                              : time(value))}
                        </td>
                      );
                    })}
                    <td />
                  </tr>
                ))}
              </Fragment>
            );
          })}
        </tbody>
      </table>
      {rows.length === 0 && laps.length > 0 && (
        <div className="alert alert-info" style={{ marginTop: '0.75rem' }}>
          All {laps.length} laps were excluded because they have incomplete sector or sub-sector
          data. This can occur when laps are cut short or if the circuit definition is incomplete.
        </div>
      )}
    </>
  );
}
