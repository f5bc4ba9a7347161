// One video of the panel: converting, playing, or an empty box that opens a file choice.
import type { ReactNode } from 'react';
import { Spinner } from '../Spinner';
import type { VideoSide } from './useVideoSide';

interface Props {
  side: VideoSide;
  label: ReactNode;
  videoRef: (video: HTMLVideoElement | null) => void;
  emptyTitle: string;
  emptyWithoutName: string;
  /** Shown under the expected name while a folder is known (the benchmark's). */
  showFolder?: boolean;
  onTogglePlay(): void;
  onEnded(): void;
  onTimeUpdate?: (video: HTMLVideoElement) => void;
  onLoadedMetadata?: (video: HTMLVideoElement) => void;
}

export function VideoSideView({
  side,
  label,
  videoRef,
  emptyTitle,
  emptyWithoutName,
  showFolder,
  onTogglePlay,
  onEnded,
  onTimeUpdate,
  onLoadedMetadata,
}: Props) {
  let body: ReactNode;
  if (side.converting) {
    body = (
      <div className="video-empty video-converting">
        <Spinner />
        <p>Converting AVI → MP4…</p>
        <p>
          This only happens once per file: <strong>{side.converting}</strong>
        </p>
        <p className="text-muted">Requires ffmpeg to be installed on this computer.</p>
      </div>
    );
  } else if (side.src) {
    body = (
      <div className="video-container">
        <video
          ref={videoRef}
          src={side.src}
          preload="metadata"
          playsInline
          muted
          onClick={onTogglePlay}
          onLoadStart={() => side.setStatus('loading...')}
          onLoadedData={() => side.setStatus('loaded')}
          onCanPlay={() => side.setStatus('ready')}
          onPlaying={() => side.setStatus('playing')}
          onWaiting={() => side.setStatus('buffering...')}
          onStalled={() => side.setStatus('stalled')}
          onSuspend={(e) => {
            if (e.currentTarget.readyState < 2) side.setStatus('suspended');
          }}
          onEnded={() => {
            side.setStatus('ended');
            onEnded();
          }}
          onTimeUpdate={(e) => onTimeUpdate?.(e.currentTarget)}
          // Where a pause or a seek left the video, without waiting for a time update.
          onPause={(e) => onTimeUpdate?.(e.currentTarget)}
          onSeeked={(e) => onTimeUpdate?.(e.currentTarget)}
          onLoadedMetadata={(e) => onLoadedMetadata?.(e.currentTarget)}
          onError={(e) => side.reportLoadError(e.currentTarget)}
        />
      </div>
    );
  } else {
    body = (
      <div className="video-empty" role="button" tabIndex={0} onClick={side.choose}>
        {side.expectedName ? (
          <>
            <p>{emptyTitle}</p>
            <p>
              Expected: <strong>{side.expectedName}</strong>
            </p>
            {showFolder && side.folder && <p className="text-muted">Looking in: {side.folder}</p>}
          </>
        ) : (
          <p>{emptyWithoutName}</p>
        )}
      </div>
    );
  }
  return (
    <div className="video-panel-item">
      <div className="video-panel-label">{label}</div>
      {body}
      {side.error && (
        <div
          className="alert alert-error video-error"
          style={{ marginTop: 4, whiteSpace: 'pre-wrap', fontSize: 12 }}
        >
          {side.error}
        </div>
      )}
    </div>
  );
}
