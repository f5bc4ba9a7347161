// Deltas of the laps table, each in a span whose class tells faster from slower.
import type { ReactNode } from 'react';

function signed(d: number): ReactNode {
  const text = `${d > 0 ? '+' : '-'}${(Math.abs(d) / 1000).toFixed(3)}`;
  return <span className={d > 0 ? 'delta-slower' : 'delta-faster'}>{text}</span>;
}

/** A lap time against the best lap time. */
export function formatBestDelta(d: number): ReactNode {
  return d === 0 ? <span className="delta-best">Best</span> : signed(d);
}

/** A time against the benchmark's; "Even" within half a millisecond. */
export function formatBenchmarkDelta(value: number, reference: number): ReactNode {
  if (!(reference > 0) || !(value > 0)) return '-';
  const d = value - reference;
  return Math.abs(d) < 0.5 ? <span className="delta-best">Even</span> : signed(d);
}
