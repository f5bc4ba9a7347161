// The two video elements played as one: seeking both with a check, playing and pausing both,
// the jumps and the rate. The current time and the duration are the session video's. A video
// whose file arrives after the other has moved joins the pair where its last seek set them.
import { useCallback, useEffect, useRef, useState } from 'react';
import { seekVideo, type SeekLabel, type SeekRecord } from './seekVideo';
import { STALL_CHECK_MS, watchForStall, type Nudge } from './stallWatch';
import { joinTarget, relationAfterSeek } from './videoJoin';
import type { VideoSide } from './useVideoSide';
import { playbackFailureText } from './videoTexts';

const LOG = '[DualVideoPanel]';
const NUDGE_TEXT: Record<Nudge, string> = { seek: 'seeking on', reload: 'loading it again' };

export const known = (value: number | undefined): value is number =>
  typeof value === 'number' && Number.isFinite(value);

export function useVideoPair(session: VideoSide, benchmark: VideoSide) {
  const sessionVideo = useRef<HTMLVideoElement | null>(null);
  const benchmarkVideo = useRef<HTMLVideoElement | null>(null);
  // The elements again as state, for the diagnostic block, which shows them as they are at
  // each redraw.
  const [elements, setElements] = useState<Record<SeekLabel, HTMLVideoElement | null>>({
    session: null,
    benchmark: null,
  });
  const attachSession = useCallback((el: HTMLVideoElement | null) => {
    sessionVideo.current = el;
    setElements((e) => ({ ...e, session: el }));
  }, []);
  const attachBenchmark = useCallback((el: HTMLVideoElement | null) => {
    benchmarkVideo.current = el;
    setElements((e) => ({ ...e, benchmark: el }));
  }, []);

  const [playing, setPlaying] = useState(false);
  const [currentTime, setCurrentTime] = useState(0);
  const [duration, setDuration] = useState(0);
  const [rate, setRate] = useState(1);
  const [lastSeek, setLastSeek] = useState<SeekRecord | null>(null);
  const benchmarkSource = !!benchmark.src;
  // The session video's time minus the benchmark's, as the last seek of the pair set them.
  const relation = useRef(0);
  // A side whose file changed and has not loaded yet: it joins the pair once it has.
  const joining = useRef<Record<SeekLabel, boolean>>({ session: false, benchmark: false });
  useEffect(() => {
    if (session.src) joining.current.session = true;
  }, [session.src]);
  useEffect(() => {
    if (benchmark.src) joining.current.benchmark = true;
  }, [benchmark.src]);

  // A video that stopped moving for good is nudged back to life. Each video is watched on its
  // own: the benchmark can play on after the session video has ended and the pair stopped.
  useEffect(() => {
    const watches = (Object.entries(elements) as [SeekLabel, HTMLVideoElement | null][])
      .filter((entry): entry is [SeekLabel, HTMLVideoElement] => entry[1] !== null)
      .map(([label, video]) => ({ label, video, watch: watchForStall(video) }));
    if (watches.length === 0) return;
    const timer = setInterval(() => {
      for (const { label, video, watch } of watches) {
        const at = video.currentTime;
        const nudge = watch.check(performance.now());
        if (nudge) console.warn(`${LOG} ${label} video stalled at ${at}s: ${NUDGE_TEXT[nudge]}`);
      }
    }, STALL_CHECK_MS);
    return () => clearInterval(timer);
  }, [elements]);

  const seekOne = (video: HTMLVideoElement, target: number, label: SeekLabel) =>
    seekVideo(video, target, label, setLastSeek);

  const seekBoth = (sessionTime: number, benchmarkTime: number | null) => {
    const s = sessionVideo.current;
    const bv = benchmarkVideo.current;
    console.log(`${LOG} seekBoth`, {
      sessionTime,
      benchmarkTime,
      sessionVidExists: !!s,
      benchmarkVidExists: !!bv,
      benchmarkVidDuration: bv?.duration,
      benchmarkVidReadyState: bv?.readyState,
    });
    const benchmarkTarget = bv && benchmarkTime !== null ? benchmarkTime : null;
    relation.current = relationAfterSeek(
      relation.current,
      s ? sessionTime : null,
      benchmarkTarget,
      bv,
    );
    if (s) {
      seekOne(s, sessionTime, 'session');
      setCurrentTime(sessionTime);
    }
    if (bv && benchmarkTarget !== null) {
      console.log(`${LOG} seeking benchmark video to`, benchmarkTarget);
      seekOne(bv, benchmarkTarget, 'benchmark');
    }
  };

  const start = (video: HTMLVideoElement | null, side: VideoSide) => {
    if (!video) return;
    Promise.resolve()
      .then(() => video.play())
      .catch((error: unknown) => {
        const text = playbackFailureText(error);
        if (text) side.setError(text);
      });
  };

  const togglePlay = () => {
    const s = sessionVideo.current;
    if (!s) return;
    if (s.paused) {
      start(s, session);
      start(benchmarkVideo.current, benchmark);
      setPlaying(true);
    } else {
      s.pause();
      benchmarkVideo.current?.pause();
      setPlaying(false);
      // No time update need come after a pause: the readout takes where the video stopped.
      setCurrentTime(s.currentTime);
    }
  };

  // A file has loaded (a load also resets the element's rate): the pair's rate, and for a new
  // file its place beside the other video and the pair's playing.
  const loaded = (label: SeekLabel, video: HTMLVideoElement) => {
    if (label === 'session') setDuration(video.duration);
    video.playbackRate = rate;
    if (!joining.current[label]) return;
    joining.current[label] = false;
    const partner = label === 'session' ? benchmarkVideo.current : sessionVideo.current;
    const target = joinTarget(label, partner, relation.current, video.duration);
    if (target !== null && Math.abs(target - video.currentTime) > 0.001)
      seekOne(video, target, label);
    if (label === 'session') setCurrentTime(target ?? video.currentTime);
    if (playing) start(video, label === 'session' ? session : benchmark);
  };

  const rewind = () => {
    const target = Math.max(0, currentTime - 5);
    const bv = benchmarkVideo.current;
    let benchmarkTarget: number | null = null;
    if (benchmarkSource)
      benchmarkTarget = known(bv?.currentTime) ? Math.max(0, bv.currentTime - 5) : target;
    seekBoth(target, benchmarkTarget);
  };

  const fastForward = () => {
    const target = Math.min(duration, currentTime + 30);
    const bv = benchmarkVideo.current;
    let benchmarkTarget: number | null = null;
    // Without a known length the benchmark stays where it is rather than jumping blind.
    if (benchmarkSource && bv && known(bv.duration)) {
      const from = known(bv.currentTime) ? bv.currentTime + 30 : target;
      benchmarkTarget = Math.min(bv.duration, from);
    }
    seekBoth(target, benchmarkTarget);
  };

  const changeRate = (value: number) => {
    if (sessionVideo.current) sessionVideo.current.playbackRate = value;
    if (benchmarkVideo.current) benchmarkVideo.current.playbackRate = value;
    setRate(value);
  };

  return {
    attachSession,
    attachBenchmark,
    elements,
    playing,
    currentTime,
    duration,
    rate,
    lastSeek,
    seekBoth,
    togglePlay,
    rewind,
    fastForward,
    changeRate,
    stopped: () => setPlaying(false),
    timeUpdate: (video: HTMLVideoElement) => setCurrentTime(video.currentTime),
    sessionLoaded: (video: HTMLVideoElement) => loaded('session', video),
    benchmarkLoaded: (video: HTMLVideoElement) => loaded('benchmark', video),
  };
}
