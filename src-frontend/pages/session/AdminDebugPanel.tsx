import type { BenchmarkLap } from '../../components/benchmarkLaps';

export const benchmarkText = (b: BenchmarkLap | null) =>
  b ? `${b.session_name} L${b.lap_number}` : 'none';

export const orAll = (value: string | number | undefined | null) =>
  value === undefined || value === null ? 'all' : String(value);

/** Administrators' one-line-per-fact view of what a tab is working from. */
export function AdminDebugPanel({ lines }: { lines: string[] }) {
  return (
    <div className="admin-debug-panel">
      {lines.map((line, i) => (
        <div key={i}>{line}</div>
      ))}
    </div>
  );
}
