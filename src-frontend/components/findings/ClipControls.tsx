// The one set of controls of a finding's two clips.
import clsx from 'clsx';
import type { ClipComparison } from './useClipComparison';

const RATES = [0.25, 0.5, 1];

export function ClipControls({ comparison }: { comparison: ClipComparison }) {
  const { playing, rate } = comparison;
  return (
    <div className="finding-video-controls">
      <button type="button" className="btn btn-sm btn-primary" onClick={comparison.togglePlay}>
        {playing ? '⏸ Pause' : '▶ Play'}
      </button>
      <button type="button" className="btn btn-sm btn-secondary" onClick={comparison.restart}>
        ↺ Restart
      </button>
      <button
        type="button"
        className="btn btn-sm btn-secondary"
        title="Rewind 5 seconds"
        onClick={() => comparison.jump(-5)}
      >
        ⏪ 5s
      </button>
      <button
        type="button"
        className="btn btn-sm btn-secondary"
        title="Fast-forward 30 seconds"
        onClick={() => comparison.jump(30)}
      >
        30s ⏩
      </button>
      {RATES.map((r) => (
        <button
          key={r}
          type="button"
          className={clsx('rate-btn', r === rate && 'active')}
          onClick={() => comparison.chooseRate(r)}
        >
          {r}x
        </button>
      ))}
    </div>
  );
}
