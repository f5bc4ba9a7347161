import { describe, expect, it } from 'vitest';
import type { LapRecord } from '../api/sessionTypes';
import { filterCompleteLaps, listedSessionName } from './benchmarkLaps';

const lap = (lap_number: number, lap_time: number, fields: Partial<LapRecord> = {}): LapRecord => ({
  lap_number,
  lap_time,
  is_best: false,
  ...fields,
});
const three = ['S1', 'S2', 'S3'];

describe('filterCompleteLaps', () => {
  it.each([
    [
      'a zero or missing sector time drops the lap',
      [
        lap(1, 90000, { sector_names: three, sector_times: [31000, 0, 29000] }),
        lap(2, 91000, { sector_names: three, sector_times: [31000, 30000] }),
        lap(3, 92000, { sector_names: three, sector_times: [31000, 30000, 31000] }),
      ],
      [[3, true]],
    ],
    [
      'an empty sub-sector list imposes nothing; two names need both times',
      [
        lap(1, 90000, {
          sector_names: ['S1', 'S2'],
          sector_times: [45000, 45000],
          sub_sector_names: [[], ['a', 'b']],
          sub_sector_times: [[], [20000, 25000]],
        }),
        lap(2, 89000, {
          sector_names: ['S1', 'S2'],
          sector_times: [44000, 45000],
          sub_sector_names: [[], ['a']],
          sub_sector_times: [[], [20000]],
        }),
        lap(3, 88000, { sector_names: ['S1', 'S2'], sector_times: [44000, 44000] }),
      ],
      [[1, true]],
    ],
    [
      'ties are all best; zero times are never best',
      [
        lap(1, 0, { sector_names: ['S1'], sector_times: [1] }),
        lap(2, 90000, { sector_names: ['S1'], sector_times: [1] }),
        lap(3, 90000, { sector_names: ['S1'], sector_times: [1] }),
      ],
      [
        [1, false],
        [2, true],
        [3, true],
      ],
    ],
    [
      'no complete lap gives an empty list',
      [lap(1, 90000, { sector_names: ['S1'], sector_times: [0] })],
      [],
    ],
    [
      'all kept times 0: none best',
      [lap(1, 0, { sector_names: ['S1'], sector_times: [5] })],
      [[1, false]],
    ],
  ])('%s', (_, laps, expected) => {
    expect(filterCompleteLaps(laps).map((l) => [l.lap_number, l.is_best])).toEqual(expected);
  });

  it('laps without sectors come back unchanged, is_best included; kept laps are copies', () => {
    const laps = [lap(1, 90000, { is_best: false }), lap(2, 95000, { is_best: true })];
    expect(filterCompleteLaps(laps)).toBe(laps);
    const sectored = [lap(1, 90000, { sector_names: ['S1'], sector_times: [90000] })];
    const [copy] = filterCompleteLaps(sectored);
    expect(copy).not.toBe(sectored[0]);
    expect(sectored[0].is_best).toBe(false);
  });
});

describe('listedSessionName', () => {
  it.each([
    [{ session_name: 'Quali', filename: 'x.vbo' }, 'Quali'],
    [{ session_name: '', filename: 'morning_run2.VBO' }, 'morning_run2'],
    [{ filename: 'race.xrk' }, 'race.xrk'],
  ])('%j is listed as %s', (session, name) => {
    expect(listedSessionName(session)).toBe(name);
  });
});
