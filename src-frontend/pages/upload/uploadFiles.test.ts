import { describe, expect, it } from 'vitest';
import {
  fileNameOf,
  folderOf,
  isAcceptedFile,
  isLoggerFile,
  parseSummary,
  sendingMessage,
  todayUtc,
} from './uploadFiles';

describe('upload file names', () => {
  it.each([
    ['run.XRK', true, true],
    ['xrk', true, true],
    ['a.vbo', false, true],
    ['a.vbo.txt', false, false],
    ['fof', false, false],
  ])('%s: logger %s, accepted %s', (name, logger, accepted) => {
    expect([isLoggerFile(name), isAcceptedFile(name)]).toEqual([logger, accepted]);
  });

  it.each([
    ['C:\\data\\run1.xrk', 'C:\\data', 'run1.xrk'],
    ['/home/u/run.vbo', '/home/u', 'run.vbo'],
    // On Linux "\" is part of a file name, never a separator.
    ['/home/u/lap\\one.xrk', '/home/u', 'lap\\one.xrk'],
    ['/home/u/', '/home/u', 'file.vbo'],
    ['D:/mixed\\dir/run.vbo', 'D:/mixed', 'run.vbo'],
  ])('%s: folder %s, name %s', (path, folder, name) => {
    expect([folderOf(path), fileNameOf(path)]).toEqual([folder, name]);
  });

  it('the default date is the UTC date, also when the local date differs', () => {
    // 23:30 UTC is already the next day in Rome, the tests' time zone.
    const late = new Date('2026-03-14T23:30:00Z');
    expect(late.getDate()).toBe(15);
    expect(todayUtc(late)).toBe('2026-03-14');
  });
});

describe('parse summary and sending line', () => {
  const device_info = { device: 'VANTOR Data Logger' };
  it('counts the points of a whole record and of a held one alike', () => {
    const whole = { duration_seconds: 12.25, sample_rate: 10, device_info, data: [{}, {}, {}] };
    const held = { handle: 4, points: 3, duration_seconds: 12.25, sample_rate: 10, device_info };
    const expected = `Parsed ${(3).toLocaleString()} data points (12.3s, 10 Hz) from VANTOR Data Logger`;
    expect([parseSummary(whole), parseSummary(held)]).toEqual([expected, expected]);
  });

  it('tells the bytes sent of the whole in MiB', () => {
    expect(sendingMessage(3 * 1024 * 1024, 531.25 * 1024 * 1024)).toBe(
      'Sending parsed data… 3.0 of 531.3 MiB',
    );
  });
});
