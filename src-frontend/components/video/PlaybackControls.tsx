// One set of controls for both videos: play, jumps, the seek bar, the rate, the sync offset
// and the hand choice of each side's file.
import clsx from 'clsx';
import { formatVideoTime } from '../format';
import type { DualVideo } from './useDualVideo';
import { known } from './useVideoPair';

const RATES = [0.25, 0.5, 1, 1.5, 2];

const OFFSET_STEPS: Array<{ step: number; label: string; title: string }> = [
  { step: -1, label: '−1', title: 'Shift video 1 s earlier' },
  { step: -0.1, label: '−.1', title: 'Shift video 0.1 s earlier' },
];
const LATER_STEPS: Array<{ step: number; label: string; title: string }> = [
  { step: 0.1, label: '+.1', title: 'Shift video 0.1 s later' },
  { step: 1, label: '+1', title: 'Shift video 1 s later' },
];

export function PlaybackControls({ panel }: { panel: DualVideo }) {
  const { pair, syncOffset } = panel;
  const { playing, currentTime, duration, rate } = pair;
  const stepButton = ({ step, label, title }: (typeof OFFSET_STEPS)[number]) => (
    <button
      key={label}
      type="button"
      className="rate-btn"
      title={title}
      onClick={() => panel.shiftOffset(step)}
    >
      {label}
    </button>
  );
  return (
    <div className="video-controls" style={{ marginTop: 12 }}>
      <button type="button" className="btn btn-secondary btn-sm" onClick={pair.togglePlay}>
        {playing ? '⏸ Pause' : '▶ Play'}
      </button>
      <button
        type="button"
        className="btn btn-secondary btn-sm"
        title="Rewind 5 seconds"
        onClick={pair.rewind}
      >
        ⏪ 5s
      </button>
      <button
        type="button"
        className="btn btn-secondary btn-sm"
        title="Fast-forward 30 seconds"
        onClick={pair.fastForward}
      >
        30s ⏩
      </button>
      <span className="time-display">
        {formatVideoTime(currentTime)} / {formatVideoTime(duration)}
      </span>
      <input
        type="range"
        className="seek-bar"
        min={0}
        max={known(duration) ? duration : 0}
        step={0.01}
        value={currentTime}
        onChange={(e) => panel.seekTo(Number(e.currentTarget.value))}
      />
      <div className="rate-controls">
        {RATES.map((r) => (
          <button
            type="button"
            key={r}
            className={clsx('rate-btn', rate === r && 'active')}
            onClick={() => pair.changeRate(r)}
          >
            {r}x
          </button>
        ))}
      </div>
      <div className="sync-offset">
        <span>Sync{'\u00a0'}offset:</span>
        {OFFSET_STEPS.map(stepButton)}
        <input
          type="number"
          step="0.1"
          className="sync-offset-input"
          value={syncOffset}
          title="Seconds to add to all seek positions (positive = seek later, negative = earlier)"
          onChange={(e) => {
            const value = parseFloat(e.currentTarget.value);
            panel.setOffset(Number.isNaN(value) ? 0 : value);
          }}
        />
        {LATER_STEPS.map(stepButton)}
        {syncOffset !== 0 && (
          <button
            type="button"
            className="rate-btn"
            title="Reset offset to 0"
            onClick={() => panel.setOffset(0)}
          >
            reset
          </button>
        )}
      </div>
      <button
        type="button"
        className="btn btn-secondary btn-sm"
        title="Open a different session video file"
        onClick={panel.session.choose}
      >
        📂 Open Session Video
      </button>
      {panel.dual && (
        <button
          type="button"
          className="btn btn-secondary btn-sm"
          title="Open a different benchmark video file"
          onClick={panel.benchmark.choose}
        >
          📂 Open Benchmark Video
        </button>
      )}
    </div>
  );
}
