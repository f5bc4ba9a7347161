import { describe, expect, it } from 'vitest';
import type { AviTimes, LapRecord } from '../../api/sessionTypes';
import { lapSeek, sectorSeek, sectorStartOffset, subSectorSeek, type SeekSide } from './videoSeeks';

const lap = (n: number, extra: Partial<LapRecord> = {}): LapRecord => ({
  lap_number: n,
  lap_time: 90_000,
  is_best: false,
  ...extra,
});

const avi = (extra: Partial<AviTimes> = {}): AviTimes => ({
  lapStart: { 2: 100 },
  sectorStart: {},
  subSectorStart: {},
  ...extra,
});

const side = (aviTimes: AviTimes | null, laps: LapRecord[] = [], offset = 0): SeekSide => ({
  aviTimes,
  laps,
  offset,
});

const names = {
  sectorNames: ['S1', 'S2'],
  sectorHierarchy: { S1: ['T1a', 'T1b'], S2: ['Sub sector 1', 'T2a', 'T2b', 'T2c'] },
};

describe('video seeks', () => {
  it('lap starts with the offset; nothing without video times or the lap', () => {
    expect(lapSeek(side(avi(), [], 1.5), 2)).toBe(101.5);
    expect(lapSeek(side(avi(), [], 1.5), 3)).toBeNull();
    expect(lapSeek(side(null), 2)).toBeNull();
    expect(lapSeek(side(avi({ lapStart: {} })), 2)).toBeNull();
  });

  it('sector starts: the video time first, else the lap start plus earlier sector times', () => {
    const laps = [lap(2, { sector_times: [30_000, 31_000, 29_000] })];
    expect(sectorSeek(side(avi({ sectorStart: { '2:1': 140 } }), laps, -1), 2, 1)).toBe(139);
    expect(sectorSeek(side(avi(), laps), 2, 2)).toBe(161);
    expect(sectorSeek(side(avi(), []), 2, 2)).toBe(100);
    expect(sectorSeek(side(avi(), laps), 4, 1)).toBeNull();
    expect(sectorStartOffset(lap(2, { sector_times: [1000] }), 3)).toBe(1);
    expect(sectorStartOffset(lap(2), 2)).toBe(0);
  });

  it.each([
    ['the video time wins', avi({ subSectorStart: { '2:T2b': 170 } }), [lap(2)], 'T2b', 1, 170],
    [
      'sums of the lap’s own sub-sector times before the name',
      avi(),
      [
        lap(2, {
          sector_times: [30_000],
          sub_sector_names: [[], ['X', 'T2b']],
          sub_sector_times: [[], [4000, 5000]],
        }),
      ],
      'T2b',
      1,
      134,
    ],
    [
      'a name not in the lap’s list sums them all',
      avi(),
      [
        lap(2, {
          sector_times: [30_000],
          sub_sector_names: [[], ['X', 'Y']],
          sub_sector_times: [[], [4000, 5000]],
        }),
      ],
      'T2c',
      1,
      139,
    ],
    [
      'by the hierarchy without generic names, with times',
      avi(),
      [lap(2, { sector_times: [30_000], sub_sector_times: [[], [2000, 3000, 4000]] })],
      'T2c',
      1,
      135,
    ],
    [
      'an even split of the sector',
      avi(),
      [lap(2, { sector_times: [30_000, 30_000] })],
      'T2b',
      1,
      140,
    ],
    [
      'unknown names stay at the sector start',
      avi(),
      [lap(2, { sector_times: [30_000] })],
      'Q',
      1,
      130,
    ],
  ] as const)('sub-sector: %s', (_what, times, laps, name, index, expected) => {
    expect(subSectorSeek(side(times, [...laps]), names, 2, name, index)).toBe(expected);
  });

  it('the offset is added once to a sub-sector computed from its sector', () => {
    expect(
      subSectorSeek(
        side(avi(), [lap(2, { sector_times: [30_000, 30_000] })], 2),
        names,
        2,
        'T2b',
        1,
      ),
    ).toBe(142);
    expect(subSectorSeek(side(null), names, 2, 'T2b', 1)).toBeNull();
  });

  // The service may leave the sub-sector table out.
  it('a sub-sector without a table of its own starts from its sector', () => {
    const { subSectorStart: _absent, ...rest } = avi();
    const times = rest as AviTimes;
    expect(
      subSectorSeek(side(times, [lap(2, { sector_times: [30_000, 30_000] })]), names, 2, 'T2b', 1),
    ).toBe(140);
  });
});
