import { describe, expect, it } from 'vitest';
import { formatElapsed, formatLapTime, formatVideoTime } from './format';

describe('formatLapTime', () => {
  it.each([
    [65300, '1:05.300'],
    [59999, '59.999s'],
    [0, '-'],
    [-5, '-'],
    [Number.NaN, '-'],
    [119999.6, '2:00.000'],
    [59999.7, '1:00.000'],
    [60000, '1:00.000'],
    [754, '0.754s'],
    [3723456, '62:03.456'],
  ])('%s ms reads %s', (ms, text) => {
    expect(formatLapTime(ms)).toBe(text);
  });
});

describe('formatVideoTime', () => {
  it.each([
    [75.456, '1:15.45'],
    [0, '0:00.00'],
    [1.15, '0:01.15'],
    [59.999, '0:59.99'],
    [600, '10:00.00'],
  ])('%s s reads %s', (seconds, text) => {
    expect(formatVideoTime(seconds)).toBe(text);
  });
});

describe('formatElapsed', () => {
  it.each([
    [59.9, '59s'],
    [60, '1:00'],
    [125, '2:05'],
    [3725, '62:05'],
    [0, '0s'],
  ])('%s s reads %s', (seconds, text) => {
    expect(formatElapsed(seconds)).toBe(text);
  });
});
