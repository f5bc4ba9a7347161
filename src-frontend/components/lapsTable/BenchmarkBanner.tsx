// Above the Timing table when a benchmark lap is known: its times, and absolute or deltas.
import clsx from 'clsx';
import { formatLapTime, shownTime } from '../format';
import type { DeltaChoice, LapsTableModel } from './useLapsTable';

const CHOICES: DeltaChoice[] = ['Absolute', 'Deltas vs Ref'];

export function BenchmarkBanner({ table }: { table: LapsTableModel }) {
  const { benchmarkSectors, sectorNames } = table;
  return (
    <div className="timing-header-controls">
      <div className="benchmark-lap-banner">
        <span className="benchmark-lap-banner-label">Benchmark:</span>
        <span className="mono benchmark-lap-banner-time">{formatLapTime(table.benchmarkTime)}</span>
        {benchmarkSectors.length > 0 &&
          sectorNames.map((name, i) => (
            <span key={i} className="benchmark-lap-banner-sector">
              <span className="benchmark-sector-label">{name}:</span>
              <span className="mono">{shownTime(benchmarkSectors[i])}</span>
            </span>
          ))}
      </div>
      <div className="delta-toggle-container">
        <div className="period-toggle">
          {CHOICES.map((option) => (
            <button
              key={option}
              type="button"
              className={clsx('toggle-btn', table.choice === option && 'active')}
              onClick={() => table.setChoice(option)}
            >
              {option}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
