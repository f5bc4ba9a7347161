// A session with two laps whose timing metrics carry video times, and small test videos made
// by ffmpeg, for the Video and Analysis tab tests.
import { execFileSync } from 'node:child_process';

/** Timing metrics of laps {lap, total, s1, s2, t1, t2 (seconds), avi: {lap, s1, s2, t1, t2}
 * (milliseconds into the video, each optional)}. */
export function timingWithVideoTimes(laps) {
  const at = (value) => (value === undefined ? {} : { avi_time: value });
  return laps.flatMap(({ lap, total, s1, s2, t1, t2, avi = {} }) => [
    {
      scope_id: `L${lap}`,
      value: { scope: 'lap', lap_count: lap, total_time: total, ...at(avi.lap) },
    },
    ...[
      ['S1', s1, 0, avi.s1],
      ['S2', s2, 50, avi.s2],
    ].map(([name, time, entry, video]) => ({
      scope_id: name,
      value: {
        scope: 'sector',
        scope_name: name,
        lap_count: lap,
        total_time: time,
        entry_timestamp: entry,
        ...at(video),
      },
    })),
    ...[
      ['T1', t1, 0, avi.t1],
      ['T2', t2, 25, avi.t2],
    ].map(([name, time, entry, video]) => ({
      scope_id: name,
      value: {
        scope: 'sub_sector',
        scope_name: name,
        parent_sector: 'S1',
        lap_count: lap,
        total_time: time,
        entry_timestamp: entry,
        ...at(video),
      },
    })),
  ]);
}

/** Resampled points naming the sectors and sub-sectors, from which the sector hierarchy comes. */
export function hierarchyPoints(laps) {
  return laps.flatMap((lap) =>
    [
      ['S1', 'T1'],
      ['S1', 'T2'],
      ['S2', undefined],
    ].map(([sector, sub_sector], i) => ({ station_s: i * 25, lap_count: lap, sector, sub_sector })),
  );
}

/** The session laps: lap 2 is the best; lap 2's S2 has no video time of its own. */
export const SESSION_LAPS = [
  {
    lap: 1,
    total: 62,
    s1: 31,
    s2: 31,
    t1: 15,
    t2: 16,
    avi: { lap: 1000, s1: 1000, s2: 4000, t1: 1000, t2: 2500 },
  },
  { lap: 2, total: 60, s1: 3, s2: 57, t1: 1, t2: 2, avi: { lap: 6000, s1: 6000, t1: 6000 } },
];
export const BENCHMARK_LAPS = [
  {
    lap: 1,
    total: 61,
    s1: 30.5,
    s2: 30.5,
    t1: 15,
    t2: 15.5,
    avi: { lap: 2000, s1: 2000, s2: 5000 },
  },
];

/** A WebM test picture of `seconds` at 10 frames a second with a key frame every half second,
 * so seeks land where asked. */
export function makeTestVideo(file, seconds = 12) {
  execFileSync('ffmpeg', [
    '-v',
    'error',
    '-f',
    'lavfi',
    '-i',
    'testsrc=size=160x120:rate=10',
    '-t',
    String(seconds),
    '-c:v',
    'libvpx',
    '-b:v',
    '80k',
    '-g',
    '5',
    '-y',
    file,
  ]);
}
