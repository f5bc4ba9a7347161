// One side of a finding's clip comparison: its label, its video (or the button that locates the
// file) and the clip's span, lap and scope.
import type { VideoReference } from '../../api/analysisTypes';
import { benchmarkKey, clipEnd, clipStart, driverKey } from './clipPairs';
import type { ClipComparison, Side } from './useClipComparison';

interface Props {
  side: Side;
  clip: VideoReference;
  src: string | undefined;
  comparison: ClipComparison;
  onMapVideoFile?: (key: string) => void;
}

export function ClipPane({ side, clip, src, comparison, onMapVideoFile }: Props) {
  const driver = side === 'driver';
  return (
    <div className="finding-video-pane">
      <div className="finding-video-label">
        <span className="video-ref-icon">🎬</span>{' '}
        <strong>{driver ? 'Session' : 'Benchmark'}</strong>{' '}
        <span className="video-ref-label">{clip.label}</span>
      </div>
      {src ? (
        <div className="finding-video-container">
          <video
            key={`${comparison.pairIndex}:${side}:${src}`}
            ref={comparison.videoRef(side)}
            src={src}
            preload="auto"
            playsInline
            onLoadedMetadata={comparison.onLoaded(side, clip)}
            onTimeUpdate={comparison.onTimeUpdate}
            onClick={comparison.togglePlay}
          />
        </div>
      ) : (
        <div className="finding-video-unmapped">
          <button
            type="button"
            className="btn btn-secondary btn-sm"
            title={`Locate ${driver ? 'session' : 'benchmark'} video file: ${clip.video_file_id}`}
            onClick={() => onMapVideoFile?.(driver ? driverKey(clip) : benchmarkKey(clip))}
          >
            {driver ? '📁 Open Session Video' : '📁 Open Benchmark Video'}
          </button>
          <small>{clip.video_file_id}</small>
        </div>
      )}
      {clip.description && <div className="video-ref-desc">{clip.description}</div>}
      <div className="video-ref-meta">
        <span className="mono">
          {clipStart(clip).toFixed(1)}s – {clipEnd(clip).toFixed(1)}s
        </span>
        {clip.lap_number !== undefined && clip.lap_number !== null && (
          <span> Lap {clip.lap_number}</span>
        )}
        {clip.scope_id && <span className="scope-pill">{clip.scope_id}</span>}
      </div>
    </div>
  );
}
