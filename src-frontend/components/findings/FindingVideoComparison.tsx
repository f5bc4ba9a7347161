// A finding's session and benchmark clips, side by side, played together with one set of
// controls; the first clip to reach its end stops both.
import { useMemo, useRef, useState } from 'react';
import clsx from 'clsx';
import type { VideoReference } from '../../api/analysisTypes';
import {
  benchmarkKey,
  benchmarkSource,
  buildClipPairs,
  clipEnd,
  clipStart,
  driverKey,
  driverSource,
  jumpTarget,
  type VideoFileMap,
} from './clipPairs';

const RATES = [0.25, 0.5, 1];
const LOG = '[FindingVideoComparison]';

interface Props {
  driverRefs: VideoReference[];
  benchmarkRefs: VideoReference[];
  videoFileMap?: VideoFileMap;
  onMapVideoFile?: (key: string) => void;
}

type Side = 'driver' | 'benchmark';

export function FindingVideoComparison({
  driverRefs,
  benchmarkRefs,
  videoFileMap,
  onMapVideoFile,
}: Props) {
  const pairs = useMemo(
    () => buildClipPairs(driverRefs, benchmarkRefs),
    [driverRefs, benchmarkRefs],
  );
  const [playing, setPlaying] = useState(false);
  const [rate, setRate] = useState(1);
  const [pairIndex, setPairIndex] = useState(0);
  const videos = useRef<Record<Side, HTMLVideoElement | null>>({ driver: null, benchmark: null });

  if (pairs.length === 0) return null;
  const pair = pairs[pairIndex] ?? pairs[0];
  const clips: Array<[Side, VideoReference, string | undefined]> = [];
  if (pair.driver) clips.push(['driver', pair.driver, driverSource(pair.driver, videoFileMap)]);
  if (pair.benchmark)
    clips.push(['benchmark', pair.benchmark, benchmarkSource(pair.benchmark, videoFileMap)]);
  const dual = clips.length === 2;

  /** The shown videos with their clips; a clip without an address has no video. */
  const active = (): Array<[HTMLVideoElement, VideoReference]> =>
    clips.flatMap(([side, clip, src]) => {
      const video = videos.current[side];
      return src && video ? [[video, clip] as [HTMLVideoElement, VideoReference]] : [];
    });

  const onLoaded =
    (side: Side, clip: VideoReference) => (e: { currentTarget: HTMLVideoElement }) => {
      const video = e.currentTarget;
      console.log(`${LOG} ${side === 'driver' ? 'handleDriverLoaded' : 'handleBenchmarkLoaded'}`, {
        video_file_id: clip.video_file_id,
        start_timestamp_ms: clip.start_timestamp_ms,
        end_timestamp_ms: clip.end_timestamp_ms,
        seekTo: clipStart(clip),
        videoDuration: video.duration,
      });
      video.currentTime = clipStart(clip);
      video.playbackRate = rate;
    };

  const onTimeUpdate = () => {
    const ended = active().some(([video, clip]) => video.currentTime >= clipEnd(clip));
    if (!ended) return;
    for (const [video] of active()) video.pause();
    setPlaying(false);
  };

  const togglePlay = () => {
    if (playing) {
      for (const [video] of active()) video.pause();
      setPlaying(false);
      return;
    }
    for (const [video, clip] of active()) {
      if (video.currentTime >= clipEnd(clip)) video.currentTime = clipStart(clip);
      video.play()?.catch(() => undefined);
    }
    setPlaying(true);
  };

  const restart = () => {
    for (const [video, clip] of active()) {
      video.currentTime = clipStart(clip);
      video.pause();
    }
    setPlaying(false);
  };

  const jump = (by: number) => {
    for (const [video, clip] of active())
      video.currentTime = jumpTarget(clip, video.currentTime, by);
  };

  const chooseRate = (value: number) => {
    for (const [video] of active()) video.playbackRate = value;
    setRate(value);
  };

  const choosePair = (index: number) => {
    setPairIndex(index);
    setPlaying(false);
  };

  return (
    <div className="finding-video-comparison">
      {pairs.length > 1 && (
        <>
          <div className="section-label">Video Clips</div>
          <div className="clip-pair-selector">
            {pairs.map((_, i) => (
              <button
                key={i}
                type="button"
                className={clsx('btn btn-sm', i === pairIndex ? 'btn-primary' : 'btn-secondary')}
                onClick={() => choosePair(i)}
              >
                Clip {i + 1}
              </button>
            ))}
          </div>
        </>
      )}
      <div className={clsx('finding-video-grid', dual ? 'dual' : 'single')}>
        {clips.map(([side, clip, src]) => (
          <div className="finding-video-pane" key={side}>
            <div className="finding-video-label">
              <span className="video-ref-icon">🎬</span>{' '}
              <strong>{side === 'driver' ? 'Session' : 'Benchmark'}</strong>{' '}
              <span className="video-ref-label">{clip.label}</span>
            </div>
            {src ? (
              <div className="finding-video-container">
                <video
                  key={`${pairIndex}:${side}:${src}`}
                  ref={(el) => {
                    videos.current[side] = el;
                  }}
                  src={src}
                  preload="auto"
                  playsInline
                  onLoadedMetadata={onLoaded(side, clip)}
                  onTimeUpdate={onTimeUpdate}
                  onClick={togglePlay}
                />
              </div>
            ) : (
              <div className="finding-video-unmapped">
                <button
                  type="button"
                  className="btn btn-secondary btn-sm"
                  title={`Locate ${side === 'driver' ? 'session' : 'benchmark'} video file: ${clip.video_file_id}`}
                  onClick={() =>
                    onMapVideoFile?.(side === 'driver' ? driverKey(clip) : benchmarkKey(clip))
                  }
                >
                  {side === 'driver' ? '📁 Open Session Video' : '📁 Open Benchmark Video'}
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
        ))}
      </div>
      {clips.some(([, , src]) => src) && (
        <div className="finding-video-controls">
          <button type="button" className="btn btn-sm btn-primary" onClick={togglePlay}>
            {playing ? '⏸ Pause' : '▶ Play'}
          </button>
          <button type="button" className="btn btn-sm btn-secondary" onClick={restart}>
            ↺ Restart
          </button>
          <button
            type="button"
            className="btn btn-sm btn-secondary"
            title="Rewind 5 seconds"
            onClick={() => jump(-5)}
          >
            ⏪ 5s
          </button>
          <button
            type="button"
            className="btn btn-sm btn-secondary"
            title="Fast-forward 30 seconds"
            onClick={() => jump(30)}
          >
            30s ⏩
          </button>
          {RATES.map((r) => (
            <button
              key={r}
              type="button"
              className={clsx('rate-btn', r === rate && 'active')}
              onClick={() => chooseRate(r)}
            >
              {r}x
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
