import { describe, expect, it } from 'vitest';
import {
  FIRST_NUDGE_MS,
  NUDGE_STEP_SECONDS,
  STALL_CHECK_MS,
  watchForStall,
  type WatchedVideo,
} from './stallWatch';

/** A video that records the times it was seeked to and its loads; a load ends when `loaded` is called. */
function video(state: Partial<WatchedVideo> = {}) {
  let time = 4.2;
  const seeks: number[] = [];
  let onMetadata: (() => void) | undefined;
  const v = {
    paused: false,
    ended: false,
    seeking: false,
    readyState: 2,
    ...state,
    get currentTime() {
      return time;
    },
    set currentTime(t: number) {
      seeks.push(t);
      time = t;
    },
    loads: 0,
    plays: 0,
    load() {
      v.loads += 1;
      v.paused = true;
      time = 0;
    },
    play() {
      v.plays += 1;
      v.paused = false;
      return Promise.resolve();
    },
    addEventListener(_type: 'loadedmetadata', listener: () => void) {
      onMetadata = listener;
    },
    /** The metadata of a load arrived. */
    loaded() {
      onMetadata?.();
      onMetadata = undefined;
    },
    seeks,
    /** Playback moving on by itself. */
    advance(seconds: number) {
      time += seconds;
    },
  };
  return v;
}

/** The checks of `seconds` of playing, one per interval, each after `meanwhile(now)`: when they
 * nudged, and how. */
function run(v: ReturnType<typeof video>, seconds: number, meanwhile = (_now: number) => {}) {
  const watch = watchForStall(v);
  const nudges: [number, string][] = [];
  for (let now = 0; now <= seconds * 1000; now += STALL_CHECK_MS) {
    meanwhile(now);
    const nudge = watch.check(now);
    if (nudge) nudges.push([now, nudge]);
  }
  return nudges;
}

describe('watchForStall', () => {
  it('seeks a stuck video on, then loads it again where it stood, backing off', () => {
    const v = video();
    // A load ends at the next even second, and the video comes back as stuck as before.
    const nudges = run(v, 45, (now) => {
      if (v.loads > 0 && v.paused && now % 2000 === 0) v.loaded();
    });
    // 4 s still, then 8 s, then 16 s, each counted from where the last nudge landed.
    expect(nudges).toEqual([
      [4000, 'seek'],
      [13000, 'reload'],
      [30000, 'reload'],
    ]);
    const stuckAt = 4.2 + NUDGE_STEP_SECONDS;
    expect(v.seeks).toEqual([stuckAt, stuckAt, stuckAt]);
    expect([v.loads, v.plays]).toEqual([2, 2]);
  });

  it('a video that plays again after a nudge starts afresh', () => {
    const v = video();
    const nudges = run(v, 15, (now) => {
      if (now > 5000 && now < 7000) v.advance(0.04);
    });
    expect(nudges).toEqual([
      [4000, 'seek'],
      [11000, 'seek'],
    ]);
  });

  it.each([
    ['paused', { paused: true }],
    ['ended', { ended: true }],
    ['seeking', { seeking: true }],
    ['with data to play', { readyState: 3 }],
  ])('leaves a video alone while %s', (_, state) => {
    const v = video(state);
    expect(run(v, 30)).toEqual([]);
  });

  it('a video that moves, however slowly, is not stuck', () => {
    const v = video();
    const watch = watchForStall(v);
    for (let now = 0; now <= 30000; now += STALL_CHECK_MS) {
      expect(watch.check(now)).toBeUndefined();
      if (now % (FIRST_NUDGE_MS - STALL_CHECK_MS) === 0) v.advance(0.04);
    }
    expect(v.seeks).toEqual([]);
  });
});
