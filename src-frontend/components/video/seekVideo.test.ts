import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  describeSeekableRanges,
  seekVideo,
  type SeekRecord,
  type SeekableVideo,
} from './seekVideo';

/** A video whose seeks land where `landing` says (the target when it gives nothing). */
function fakeVideo(landing: (target: number) => number, withFastSeek = true) {
  let time = 0;
  const video = {
    paused: true,
    readyState: 4,
    networkState: 1,
    src: 'asset://localhost/' + 'x'.repeat(80),
    seekable: { length: 1, start: () => 0, end: () => 12.34 },
    get currentTime() {
      return time;
    },
    set currentTime(t: number) {
      time = landing(t);
    },
    fastSeeks: [] as number[],
    play: vi.fn(async () => {
      video.paused = false;
    }),
    pause: vi.fn(() => {
      video.paused = true;
    }),
  };
  if (withFastSeek)
    Object.assign(video, {
      fastSeek: (t: number) => {
        video.fastSeeks.push(t);
        time = t;
      },
    });
  return video as typeof video & SeekableVideo;
}

let records: SeekRecord[];
let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  vi.useFakeTimers();
  records = [];
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('seekVideo', () => {
  it('a seek that lands within 2 s is recorded ok after 300 ms', async () => {
    const video = fakeVideo((t) => t - 1.5);
    seekVideo(video, 40, 'session', (r) => records.push(r));
    expect(records).toEqual([
      {
        target: 40,
        label: 'session',
        result: 'pending',
        seekableRanges: '0.0-12.3',
        readyState: 4,
      },
    ]);
    await vi.advanceTimersByTimeAsync(299);
    expect(records).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(records[1]).toMatchObject({ result: 'ok', actual: 38.5 });
    expect(warn).not.toHaveBeenCalled();
  });

  it('a missed seek is logged, recorded failed and retried once by a key-frame seek, then settled', async () => {
    const video = fakeVideo(() => 0);
    seekVideo(video, 40, 'benchmark', (r) => records.push(r));
    await vi.advanceTimersByTimeAsync(300);
    expect(records[1]).toMatchObject({ result: 'failed', actual: 0, label: 'benchmark' });
    expect(warn.mock.calls[0][0]).toBe('[DualVideoPanel] benchmark seek may have failed:');
    expect((warn.mock.calls[0][1] as { src: string }).src).toHaveLength(60);
    expect(video.fastSeeks).toEqual([40]);
    expect(video.play).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(50);
    expect(video.pause).toHaveBeenCalledTimes(1);
    expect(records).toHaveLength(2);
  });

  it('without a key-frame seek the time is set again; a playing video is not restarted', async () => {
    let tries = 0;
    const video = fakeVideo((t) => (++tries === 1 ? 0 : t), false);
    video.paused = false;
    seekVideo(video, 9, 'session', (r) => records.push(r));
    await vi.advanceTimersByTimeAsync(400);
    expect(video.currentTime).toBe(9);
    expect(video.play).not.toHaveBeenCalled();
  });

  it('a failure to start during the retry is ignored', async () => {
    const video = fakeVideo(() => 0);
    video.play.mockRejectedValueOnce(new Error('NotAllowedError'));
    seekVideo(video, 40, 'session', (r) => records.push(r));
    await vi.advanceTimersByTimeAsync(400);
    expect(video.pause).not.toHaveBeenCalled();
  });

  it('a seek still under way at 300 ms is judged when it ends, not retried on top', async () => {
    const video = fakeVideo(() => 0);
    let seeked: (() => void) | undefined;
    Object.assign(video, {
      seeking: true,
      addEventListener: (_type: string, listener: () => void) => (seeked = listener),
    });
    seekVideo(video, 40, 'session', (r) => records.push(r));
    await vi.advanceTimersByTimeAsync(1000);
    expect(records).toHaveLength(1);
    expect(video.fastSeeks).toEqual([]);
    video.fastSeek!(39.8);
    seeked!();
    expect(records[1]).toMatchObject({ result: 'ok', actual: 39.8 });
    expect(warn).not.toHaveBeenCalled();
  });

  it('seekable ranges read "none" when there are none', () => {
    expect(describeSeekableRanges({ seekable: { length: 0, start: () => 0, end: () => 0 } })).toBe(
      'none',
    );
  });
});
