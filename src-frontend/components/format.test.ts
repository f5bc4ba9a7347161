import { describe, expect, it } from 'vitest';
import { formatElapsed, formatLapTime, formatVideoTime, isGenericSubSector } from './format';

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

describe('formatVideoTime truncates on the decimal value, not its binary neighbour', () => {
  it.each([
    [0.29, '0:00.29'],
    [0.57, '0:00.57'],
    [1.005, '0:01.00'],
    [4.35, '0:04.35'],
    [61.999, '1:01.99'],
    [1e-7, '0:00.00'],
    [3599.99, '59:59.99'],
  ])('%s s reads %s', (seconds, text) => {
    expect(formatVideoTime(seconds)).toBe(text);
  });
});

describe('isGenericSubSector', () => {
  it.each([
    ['Sub sector 2', true],
    ['subsector', true],
    ['SUB_SECTOR_4', true],
    ['sub-sector', true],
    ['Sub  sector', false],
    ['sub__sector', false],
    ['Sub-Sektor', false],
    ['Turn 1 entry', false],
    ['My sub sector', false],
  ])('%j is generic: %s', (name, generic) => {
    expect(isGenericSubSector(name)).toBe(generic);
  });
});
