// A playing video that stops moving for good. WebKitGTK's media pipeline can wait for data its
// source has stopped fetching (seen with two videos decoding on a busy machine): the element
// stays "playing" with too little data while nothing more arrives. A seek to where it stands
// flushes the pipeline and asks the source afresh. It does not revive a pipeline that has stopped
// altogether (seen on a machine loaded far past its cores), but the warning logged with each
// nudge shows where playback stopped. The nudges back off so that a video that is only slow to
// buffer is not kept from filling.

/** What the watch needs of a media element. */
export interface WatchedVideo {
  currentTime: number;
  readonly paused: boolean;
  readonly ended: boolean;
  readonly seeking: boolean;
  readonly readyState: number;
}

export const STALL_CHECK_MS = 1000;
/** Time without progress before the first nudge; each further nudge waits twice as long. */
export const FIRST_NUDGE_MS = 4000;
const LONGEST_NUDGE_WAIT_MS = 60000;
const HAVE_FUTURE_DATA = 3;

export interface StallWatch {
  /** Called every `STALL_CHECK_MS`; answers true when it nudged. */
  check(now: number): boolean;
}

export function watchForStall(video: WatchedVideo): StallWatch {
  let lastTime = video.currentTime;
  let stillSince: number | undefined;
  let wait = FIRST_NUDGE_MS;
  return {
    check(now) {
      if (video.seeking) return false; // a nudge, or the user's seek, under way
      const moved = video.currentTime !== lastTime;
      lastTime = video.currentTime;
      const waiting = !video.paused && !video.ended && video.readyState < HAVE_FUTURE_DATA;
      if (!waiting || moved) {
        stillSince = undefined;
        wait = FIRST_NUDGE_MS;
        return false;
      }
      stillSince ??= now;
      if (now - stillSince < wait) return false;
      video.currentTime = lastTime;
      stillSince = undefined;
      wait = Math.min(wait * 2, LONGEST_NUDGE_WAIT_MS);
      return true;
    },
  };
}
