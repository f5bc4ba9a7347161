// A playing video that stops moving for good. WebKitGTK's media pipeline can stop on a busy
// machine with two videos decoding: the element stays "playing" with too little data and its
// time stands still for minutes. A seek to the very time it shows is answered at once without
// reaching the pipeline, so the first nudge seeks a millisecond on, which flushes it. A pipeline
// that even a flush does not revive is built afresh: the video is loaded again and resumes where
// it stood. The nudges back off so that a video that is only slow to buffer is left to fill.

/** What the watch needs of a media element. */
export interface WatchedVideo {
  currentTime: number;
  readonly paused: boolean;
  readonly ended: boolean;
  readonly seeking: boolean;
  readonly readyState: number;
  load(): void;
  play(): Promise<void>;
  addEventListener(type: 'loadedmetadata', listener: () => void, options: { once: true }): void;
}

export const STALL_CHECK_MS = 1000;
/** Time without progress before the first nudge; each further nudge waits twice as long. */
export const FIRST_NUDGE_MS = 4000;
const LONGEST_NUDGE_WAIT_MS = 60000;
const HAVE_FUTURE_DATA = 3;
/** Far enough to be a seek of its own, too short to be seen. */
export const NUDGE_STEP_SECONDS = 0.001;

export type Nudge = 'seek' | 'reload';

export interface StallWatch {
  /** Called every `STALL_CHECK_MS`; answers the nudge it gave, if any. */
  check(now: number): Nudge | undefined;
}

export function watchForStall(video: WatchedVideo): StallWatch {
  let lastTime = video.currentTime;
  let stillSince: number | undefined;
  let wait = FIRST_NUDGE_MS;
  // Paused while it loads again: not the user's pause, so the back-off holds.
  let reloading = false;
  let settling = false;
  const reload = (time: number) => {
    reloading = true;
    video.addEventListener(
      'loadedmetadata',
      () => {
        reloading = false;
        video.currentTime = time;
        // A refusal leaves the video paused where it stood, which the controls show.
        video.play().catch(() => {});
      },
      { once: true },
    );
    video.load();
  };
  return {
    check(now) {
      if (video.seeking || reloading) return undefined; // a nudge, or the user's seek, under way
      if (settling) {
        // Where a nudge landed is not progress: the stall is judged from there.
        settling = false;
        lastTime = video.currentTime;
        stillSince = now;
        return undefined;
      }
      const moved = video.currentTime !== lastTime;
      lastTime = video.currentTime;
      const waiting = !video.paused && !video.ended && video.readyState < HAVE_FUTURE_DATA;
      if (!waiting || moved) {
        stillSince = undefined;
        wait = FIRST_NUDGE_MS;
        return undefined;
      }
      stillSince ??= now;
      if (now - stillSince < wait) return undefined;
      const first = wait === FIRST_NUDGE_MS;
      wait = Math.min(wait * 2, LONGEST_NUDGE_WAIT_MS);
      settling = true;
      if (first) {
        video.currentTime = lastTime + NUDGE_STEP_SECONDS;
        return 'seek';
      }
      reload(lastTime);
      return 'reload';
    },
  };
}
