import { describe, expect, it } from 'vitest';
import { FIRST_NUDGE_MS, STALL_CHECK_MS, watchForStall, type WatchedVideo } from './stallWatch';

/** A video that records the times it was seeked to. */
function video(state: Partial<WatchedVideo> = {}) {
  let time = 4.2;
  const seeks: number[] = [];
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
    seeks,
    /** Playback moving on by itself. */
    advance(seconds: number) {
      time += seconds;
    },
  };
  return v;
}

/** The checks of `seconds` of playing, one per interval: the times at which they nudged. */
function run(v: ReturnType<typeof video>, seconds: number) {
  const watch = watchForStall(v);
  const nudgedAt: number[] = [];
  for (let now = 0; now <= seconds * 1000; now += STALL_CHECK_MS)
    if (watch.check(now)) nudgedAt.push(now);
  return nudgedAt;
}

describe('watchForStall', () => {
  it('seeks a video stuck while playing in place, then backs off', () => {
    const v = video();
    // 4 s still, then 8 s, then 16 s, each counted from the check after the nudge.
    expect(run(v, 30)).toEqual([4000, 13000, 30000]);
    expect(v.seeks).toEqual([4.2, 4.2, 4.2]);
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
      expect(watch.check(now)).toBe(false);
      if (now % (FIRST_NUDGE_MS - STALL_CHECK_MS) === 0) v.advance(0.04);
    }
    expect(v.seeks).toEqual([]);
  });
});
