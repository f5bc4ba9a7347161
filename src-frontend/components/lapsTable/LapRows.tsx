// One lap of the Timing table: its row of times, and under it the sub-sectors of the sectors
// opened on it.
import clsx from 'clsx';
import { Fragment } from 'react';
import type { LapRecord } from '../../api/sessionTypes';
import { formatLapTime, isGenericSubSector, shownTime } from '../format';
import { formatBenchmarkDelta, formatBestDelta } from '../lapDeltas';
import type { LapsTableModel } from './useLapsTable';

interface Props {
  row: LapRecord;
  table: LapsTableModel;
}

function SectorCell({ row, table, i }: Props & { i: number }) {
  const { deltas, absolute, open } = table;
  const value = row.sector_times?.[i];
  const key = `${row.lap_number}:${i}`;
  const drillable = table.hasSubSectors && (row.sub_sector_names?.[i]?.length ?? 0) > 0;
  const isOpen = open.has(key);
  return (
    <td
      className={clsx(
        'mono',
        absolute &&
          value !== undefined &&
          value > 0 &&
          value === table.bestSector[i] &&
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
              table.toggle(key);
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
      {deltas ? formatBenchmarkDelta(value ?? 0, table.benchmarkSectors[i] ?? 0) : shownTime(value)}
    </td>
  );
}

function SubSectorCell({ row, table, i, k }: Props & { i: number; k: number }) {
  const name = row.sub_sector_names?.[i]?.[k];
  if (name === undefined) return <td />;
  const generic = isGenericSubSector(name);
  const value = row.sub_sector_times?.[i]?.[k];
  const best =
    table.absolute &&
    !generic &&
    value !== undefined &&
    value > 0 &&
    value === table.bestSubSector[i]?.[k];
  return (
    <td
      className={clsx(
        'mono sub-sector-time',
        best && 'best-sector',
        generic && 'generic-sub-sector',
      )}
    >
      <span className="sub-sector-name">{name}</span>{' '}
      {!generic &&
        (table.deltas
          ? formatBenchmarkDelta(value ?? 0, table.benchmarkSubSectors[i]?.[k] ?? 0)
          : shownTime(value))}
    </td>
  );
}

export function LapRows({ row, table }: Props) {
  const { sectorNames, deltas, benchmarkTime } = table;
  const openSectors = sectorNames
    .map((_, i) => i)
    .filter((i) => table.hasSubSectors && table.open.has(`${row.lap_number}:${i}`));
  const subRows = Math.max(0, ...openSectors.map((i) => row.sub_sector_names?.[i]?.length ?? 0));
  return (
    <Fragment>
      <tr className={clsx(row.is_best && 'best-lap-row')}>
        <td>
          {row.lap_number}
          {row.is_best && <span className="best-badge">★</span>}
        </td>
        <td className="mono">
          {deltas ? formatBenchmarkDelta(row.lap_time, benchmarkTime) : formatLapTime(row.lap_time)}
        </td>
        {sectorNames.map((_, i) => (
          <SectorCell key={i} row={row} table={table} i={i} />
        ))}
        <td className="mono">
          {deltas
            ? formatBenchmarkDelta(row.lap_time, benchmarkTime)
            : formatBestDelta(row.lap_time - table.bestLapTime)}
        </td>
      </tr>
      {Array.from({ length: subRows }, (_, k) => (
        <tr key={`${row.lap_number}-ss-${k}`} className="sub-sector-row">
          <td />
          <td />
          {sectorNames.map((_, i) =>
            openSectors.includes(i) ? (
              <SubSectorCell key={i} row={row} table={table} i={i} k={k} />
            ) : (
              <td key={i} />
            ),
          )}
          <td />
        </tr>
      ))}
    </Fragment>
  );
}
