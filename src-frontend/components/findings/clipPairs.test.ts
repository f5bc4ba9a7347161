import { describe, expect, it } from 'vitest';
import type { VideoReference } from '../../api/analysisTypes';
import { benchmarkSource, buildClipPairs, clipEnd, driverSource, jumpTarget } from './clipPairs';

export function clip(id: string, startMs = 0, endMs = 10_000, extra: Partial<VideoReference> = {}) {
  return {
    video_file_id: id,
    start_timestamp_ms: startMs,
    end_timestamp_ms: endMs,
    label: `clip ${id}`,
    description: '',
    ...extra,
  } satisfies VideoReference;
}

describe('clip pairs', () => {
  it('pairs by position up to the longer list', () => {
    const pairs = buildClipPairs([clip('a'), clip('b'), clip('c')], [clip('r')]);
    expect(pairs.map((p) => [p.driver?.video_file_id, p.benchmark?.video_file_id])).toEqual([
      ['a', 'r'],
      ['b', undefined],
      ['c', undefined],
    ]);
    expect(buildClipPairs([], [clip('r'), clip('s')]).map((p) => p.driver)).toEqual([
      undefined,
      undefined,
    ]);
    expect(buildClipPairs([], [])).toEqual([]);
  });

  it('a benchmark clip plays its ref:: address, else the one under its plain id', () => {
    const both = { 'ref::v': 'http://ref', v: 'http://plain' };
    expect(benchmarkSource(clip('v'), both)).toBe('http://ref');
    expect(benchmarkSource(clip('v'), { v: 'http://plain' })).toBe('http://plain');
    expect(driverSource(clip('v'), both)).toBe('http://plain');
    expect(driverSource(clip('v'), { 'ref::v': 'http://ref' })).toBeUndefined();
    expect(driverSource(clip('constructor'), {})).toBeUndefined();
    expect(benchmarkSource(clip('v'), undefined)).toBeUndefined();
  });

  it('jumps stay inside the clip; a missing end counts as 0', () => {
    const c = clip('a', 500, 40_000);
    expect(jumpTarget(c, 2, -5)).toBe(0.5);
    expect(jumpTarget(c, 30, 30)).toBe(40);
    expect(jumpTarget(c, 5, 30)).toBe(35);
    expect(clipEnd({ ...c, end_timestamp_ms: undefined as unknown as number })).toBe(0);
  });
});
