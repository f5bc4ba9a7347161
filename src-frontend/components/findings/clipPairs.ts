// Pairing a finding's session clips with its benchmark clips, and the times a pair plays between.
import type { VideoReference } from '../../api/analysisTypes';

export interface ClipPair {
  driver?: VideoReference;
  benchmark?: VideoReference;
}

export type VideoFileMap = Record<string, string | undefined>;

export const REF_PREFIX = 'ref::';

/** Clips at the same position form a pair, up to the longer list. */
export function buildClipPairs(driverRefs: VideoReference[], benchmarkRefs: VideoReference[]) {
  const pairs: ClipPair[] = [];
  for (let i = 0; i < Math.max(driverRefs.length, benchmarkRefs.length); i++)
    pairs.push({ driver: driverRefs[i], benchmark: benchmarkRefs[i] });
  return pairs;
}

export function driverKey(clip: VideoReference): string {
  return clip.video_file_id;
}

export function benchmarkKey(clip: VideoReference): string {
  return REF_PREFIX + clip.video_file_id;
}

function own(map: VideoFileMap | undefined, key: string): string | undefined {
  return map && Object.hasOwn(map, key) ? map[key] || undefined : undefined;
}

export function driverSource(clip: VideoReference, map: VideoFileMap | undefined) {
  return own(map, driverKey(clip));
}

/** A benchmark clip plays its "ref::" address, else the one under its plain id. */
export function benchmarkSource(clip: VideoReference, map: VideoFileMap | undefined) {
  return own(map, benchmarkKey(clip)) ?? own(map, clip.video_file_id);
}

export function clipStart(clip: VideoReference): number {
  return (Number(clip.start_timestamp_ms) || 0) / 1000;
}

export function clipEnd(clip: VideoReference): number {
  return (Number(clip.end_timestamp_ms) || 0) / 1000;
}

/** Where a video lands after a jump, kept inside its clip. */
export function jumpTarget(clip: VideoReference, current: number, by: number): number {
  return by < 0 ? Math.max(clipStart(clip), current + by) : Math.min(clipEnd(clip), current + by);
}
