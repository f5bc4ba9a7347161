import clsx from 'clsx';
import type { ProgressState } from '../client/progressStore';
import { formatElapsed } from './format';

export { formatElapsed };

export interface ProgressDisplayProps {
  progress: ProgressState;
  className?: string;
  showSteps?: boolean;
}

const noteStyle = { marginTop: '0.5rem', fontSize: '0.85rem' };

/** One progress record of an upload, a processing run or an analysis. */
export function ProgressDisplay({
  progress,
  className = '',
  showSteps = true,
}: ProgressDisplayProps) {
  if (!progress.active && !progress.phase) return null;
  const complete = progress.phase === 'complete';
  const failed = progress.phase === 'error';
  const warnings = progress.processingErrors.length > 0;
  const analysis = progress.domain === 'analysis';
  const indeterminate =
    analysis && progress.active && progress.step === 2 && progress.phase === 'progress';
  const retrying =
    analysis && progress.retryDelaySeconds !== null && progress.retryDelaySeconds > 0;
  const message = progress.message || (progress.active ? 'Processing…' : '');

  return (
    <div className={`ws-progress ${className}`}>
      {/* Read out as a progress bar: the message names it, the percentage is its value (none
          while it only slides). */}
      <div
        className="ws-progress-bar-track"
        role="progressbar"
        aria-label={message}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={indeterminate ? undefined : Math.min(progress.percent, 100)}
      >
        <div
          className={clsx(
            'ws-progress-bar-fill',
            complete && 'complete',
            failed && 'error',
            indeterminate && 'indeterminate',
          )}
          style={indeterminate ? undefined : { width: `${Math.min(progress.percent, 100)}%` }}
        />
      </div>
      <div className="ws-progress-info">
        <span className="ws-progress-message">{message}</span>
        <span className="ws-progress-meta">
          {retrying && (
            <span className="ws-progress-retry">
              Retrying in {progress.retryDelaySeconds}s (attempt {progress.attempt}/
              {progress.maxAttempts})
            </span>
          )}
          {analysis && progress.elapsedSeconds !== null && !retrying && (
            <span className="ws-progress-elapsed">{formatElapsed(progress.elapsedSeconds)}</span>
          )}
          {showSteps && progress.totalSteps > 0 && !indeterminate && (
            <span className="ws-progress-steps">
              Step {progress.step} / {progress.totalSteps}
            </span>
          )}
          {!indeterminate && <span className="ws-progress-percent">{progress.percent}%</span>}
        </span>
      </div>
      {failed && progress.error && (
        <div className="alert alert-error" style={noteStyle}>
          {progress.error}
        </div>
      )}
      {warnings && (
        <div className="alert alert-warning" style={noteStyle}>
          <strong>⚠ Warning{progress.processingErrors.length > 1 ? 's' : ''}</strong>
          <ul style={{ margin: '0.25rem 0 0', paddingLeft: '1.25rem' }}>
            {progress.processingErrors.map((text, i) => (
              <li key={i}>{text}</li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
