// The state of a finding's clip comparison: which pair is shown, the two videos' playback as one
// (play, pause, restart, jumps, rate), and the first clip to reach its end stopping both.
import { useMemo, useRef, useState } from 'react';
import type { VideoReference } from '../../api/analysisTypes';
import {
  benchmarkSource,
  buildClipPairs,
  clipEnd,
  clipStart,
  driverSource,
  jumpTarget,
  type VideoFileMap,
} from './clipPairs';

const LOG = '[FindingVideoComparison]';

export type Side = 'driver' | 'benchmark';
/** A shown clip: its side, its reference and its playable address, if known. */
export type ShownClip = [Side, VideoReference, string | undefined];

export function useClipComparison(
  driverRefs: VideoReference[],
  benchmarkRefs: VideoReference[],
  videoFileMap: VideoFileMap | undefined,
) {
  const pairs = useMemo(
    () => buildClipPairs(driverRefs, benchmarkRefs),
    [driverRefs, benchmarkRefs],
  );
  const [playing, setPlaying] = useState(false);
  const [rate, setRate] = useState(1);
  const [pairIndex, setPairIndex] = useState(0);
  const videos = useRef<Record<Side, HTMLVideoElement | null>>({ driver: null, benchmark: null });

  const pair = pairs[pairIndex] ?? pairs[0];
  const clips: ShownClip[] = [];
  if (pair?.driver) clips.push(['driver', pair.driver, driverSource(pair.driver, videoFileMap)]);
  if (pair?.benchmark)
    clips.push(['benchmark', pair.benchmark, benchmarkSource(pair.benchmark, videoFileMap)]);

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

  const videoRef = (side: Side) => (el: HTMLVideoElement | null) => {
    videos.current[side] = el;
  };

  return {
    pairCount: pairs.length,
    pairIndex,
    clips,
    playing,
    rate,
    videoRef,
    onLoaded,
    onTimeUpdate,
    togglePlay,
    restart,
    jump,
    chooseRate,
    choosePair,
  };
}

export type ClipComparison = ReturnType<typeof useClipComparison>;
