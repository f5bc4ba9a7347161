// Seeking one video with a check: some files seek poorly (an MP4 index at the end, a server
// without byte ranges), so the landing point is read back and a missed seek is tried once more.

export type SeekLabel = 'session' | 'benchmark';

export interface SeekRecord {
  target: number;
  label: SeekLabel;
  result: 'pending' | 'ok' | 'failed';
  actual?: number;
  seekableRanges: string;
  readyState: number;
}

/** What the seek needs of a media element. */
export interface SeekableVideo {
  currentTime: number;
  readonly paused: boolean;
  readonly readyState: number;
  readonly networkState: number;
  readonly src: string;
  /** True while a seek is under way; optional for elements that cannot tell. */
  readonly seeking?: boolean;
  addEventListener?: (type: 'seeked', listener: () => void, options: { once: true }) => void;
  readonly seekable: { length: number; start(i: number): number; end(i: number): number };
  fastSeek?: (time: number) => void;
  play(): Promise<void> | void;
  pause(): void;
}

export const SEEK_CHECK_MS = 300;
const PAUSE_AFTER_START_MS = 50;
const TOLERANCE_S = 2;

export function describeSeekableRanges(video: Pick<SeekableVideo, 'seekable'>): string {
  const ranges: string[] = [];
  for (let i = 0; i < video.seekable.length; i++)
    ranges.push(`${video.seekable.start(i).toFixed(1)}-${video.seekable.end(i).toFixed(1)}`);
  return ranges.length > 0 ? ranges.join(', ') : 'none';
}

export function seekVideo(
  video: SeekableVideo,
  target: number,
  label: SeekLabel,
  record: (seek: SeekRecord) => void,
): void {
  const before = video.currentTime;
  record({
    target,
    label,
    result: 'pending',
    seekableRanges: describeSeekableRanges(video),
    readyState: video.readyState,
  });
  video.currentTime = target;
  setTimeout(() => {
    // A seek still under way (a slow disk, a busy machine) has not missed yet: judge it when it
    // ends, since a second seek on top of it would break it.
    if (video.seeking && video.addEventListener)
      video.addEventListener('seeked', () => check(video, target, label, before, record), {
        once: true,
      });
    else check(video, target, label, before, record);
  }, SEEK_CHECK_MS);
}

function check(
  video: SeekableVideo,
  target: number,
  label: SeekLabel,
  before: number,
  record: (seek: SeekRecord) => void,
): void {
  const after = video.currentTime;
  const seekableRanges = describeSeekableRanges(video);
  if (Math.abs(after - target) < TOLERANCE_S) {
    record({
      target,
      label,
      result: 'ok',
      actual: after,
      seekableRanges,
      readyState: video.readyState,
    });
    return;
  }
  console.warn(`[DualVideoPanel] ${label} seek may have failed:`, {
    target,
    before,
    after,
    seekableRanges,
    readyState: video.readyState,
    networkState: video.networkState,
    src: (video.src ?? '').slice(0, 60),
  });
  record({
    target,
    label,
    result: 'failed',
    actual: after,
    seekableRanges,
    readyState: video.readyState,
  });
  if (typeof video.fastSeek === 'function') video.fastSeek(target);
  else video.currentTime = target;
  if (!video.paused) return;
  Promise.resolve()
    .then(() => video.play())
    .then(() =>
      setTimeout(() => {
        video.pause();
        video.currentTime = target;
      }, PAUSE_AFTER_START_MS),
    )
    .catch(() => undefined);
}
