// The "Timing" tab's table: laps with sector times, bests, deltas, sub-sector breakdowns and the
// benchmark's banner.
import type { LapRecord } from '../api/sessionTypes';
import type { BenchmarkLap } from './benchmarkLaps';
import { BenchmarkBanner } from './lapsTable/BenchmarkBanner';
import { LapRows } from './lapsTable/LapRows';
import { useLapsTable } from './lapsTable/useLapsTable';

export interface LapsTableProps {
  laps: LapRecord[];
  benchmarkLap?: BenchmarkLap | null;
  benchmarkLaps: LapRecord[];
}

export function LapsTable({ laps, benchmarkLap, benchmarkLaps }: LapsTableProps) {
  const table = useLapsTable(laps, benchmarkLap, benchmarkLaps);
  const { rows, sectorNames } = table;
  return (
    <>
      {table.hasBenchmark && <BenchmarkBanner table={table} />}
      <table className="data-table timing-table">
        <thead>
          <tr>
            <th>Lap</th>
            <th>Lap Time</th>
            {sectorNames.map((name, i) => (
              <th key={i}>{name}</th>
            ))}
            <th>{table.deltas ? 'Δ vs Benchmark' : 'Δ vs Best'}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <LapRows key={row.lap_number} row={row} table={table} />
          ))}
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
