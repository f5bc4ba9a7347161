// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeFolderShell } from './testing/FakeFolderShell';

type Module = typeof import('./videoLocation');

const DIR = '/home/u/runs';
let shell: FakeFolderShell;
let mod: Module;
let logs: string[];

beforeEach(async () => {
  vi.resetModules();
  mod = await import('./videoLocation');
  shell = new FakeFolderShell().install();
  logs = [];
  for (const level of ['log', 'warn', 'error'] as const)
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => {
      logs.push(args.map(String).join(' '));
    });
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

const FFMPEG_HELP =
  '\n\nMake sure ffmpeg is installed and on the system PATH.\nWindows: winget install ffmpeg\nOr download from https://ffmpeg.org/download.html';

describe('resolveVideoPath', () => {
  it.each([
    [
      'exact MP4 names come first, _0001 before the plain name',
      'Lap.vbo',
      ['Lap.mp4', 'Lap_0001.mp4'],
      'Lap_0001.mp4',
    ],
    [
      'an MP4 beats an AVI, nothing is converted',
      'Lap.vbo',
      ['Lap_0001.avi', 'Lap.mp4'],
      'Lap.mp4',
    ],
    ['upper-case names are found without letter case', 'Lap.VBO', ['LAP_0001.MP4'], 'LAP_0001.MP4'],
    [
      'the scan prefers MP4 and keeps the entry name',
      'run.vbo',
      ['RUN3.AVI', 'run_0009.mp4'],
      'run_0009.mp4',
    ],
    [
      'only .vbo is removed from the base',
      'run.xrk',
      ['run.xrk_0001.mp4', 'run_0001.mp4'],
      'run.xrk_0001.mp4',
    ],
    [
      'a scan name needs digits between base and extension',
      'a.vbo',
      ['a-1.mp4', 'a (2).mp4', 'a12_3.MP4'],
      'a12_3.MP4',
    ],
    ['folders are not videos', 'a.vbo', ['a_0001.mp4/', 'a2.mp4'], 'a2.mp4'],
  ])('%s', async (_what, fileName, names, expected) => {
    shell.addFolder(DIR, names);
    const found = await mod.resolveVideoPath(fileName, DIR);
    expect(found).toEqual({ path: `${DIR}/${expected}`, fileName: expected });
    expect(shell.commands()).not.toContain('convert_avi_to_mp4');
  });

  it('converts the exact AVI name before any scan, announcing it first', async () => {
    shell.addFolder(DIR, ['Lap_0002.mp4', 'Lap.avi']);
    shell.conversions.set(`${DIR}/Lap.avi`, { mp4Path: `${DIR}/Lap.mp4` });
    const onConverting = vi.fn();
    const found = await mod.resolveVideoPath('Lap.vbo', DIR, { onConverting });
    expect(found).toEqual({ path: `${DIR}/Lap.mp4`, fileName: 'Lap.mp4' });
    expect(onConverting).toHaveBeenCalledWith('Lap.avi');
    expect(logs).toContain(`[resolveVideoPath] Found AVI: ${DIR}/Lap.avi — converting to MP4…`);
    expect(logs).toContain(`[resolveVideoPath] Conversion complete → ${DIR}/Lap.mp4`);
  });

  it('a scanned upper-case AVI is converted and named after the answered path', async () => {
    shell.addFolder(DIR, ['LAP3.AVI']);
    shell.conversions.set(`${DIR}/LAP3.AVI`, { mp4Path: 'C:\\v\\LAP3.mp4' });
    expect(await mod.resolveVideoPath('lap.vbo', DIR)).toEqual({
      path: 'C:\\v\\LAP3.mp4',
      fileName: 'LAP3.mp4',
    });
  });

  it.each([
    ['ffmpeg did not start', 'failed to start ffmpeg: No such file or directory'],
    ['ffmpeg ended badly', 'process exited with code 1'],
    ['a path naming the word', `rename of ${DIR}/convert.tmp failed`],
  ])('a fatal conversion failure ends the resolution (%s)', async (_what, reason) => {
    shell.addFolder(DIR, ['Lap_0001.avi', 'Lap.avi']);
    shell.conversions.set(`${DIR}/Lap_0001.avi`, { error: reason });
    await expect(mod.resolveVideoPath('Lap.vbo', DIR)).rejects.toThrow(
      `Failed to convert Lap_0001.avi to MP4: ${reason}${FFMPEG_HELP}`,
    );
    expect(shell.calls.filter((c) => c.cmd === 'convert_avi_to_mp4')).toHaveLength(1);
  });

  it('another conversion failure passes on to the next AVI name', async () => {
    shell.addFolder(DIR, ['Lap_0001.avi', 'Lap.avi']);
    shell.conversions.set(`${DIR}/Lap_0001.avi`, { error: 'rename failed: Permission denied' });
    shell.conversions.set(`${DIR}/Lap.avi`, { mp4Path: `${DIR}/Lap.mp4` });
    expect((await mod.resolveVideoPath('Lap.vbo', DIR)).path).toBe(`${DIR}/Lap.mp4`);
  });

  it('a conversion failure during the scan only warns and answers the expected name', async () => {
    shell.addFolder(DIR, ['Lap7.avi']);
    shell.conversions.set(`${DIR}/Lap7.avi`, { error: 'ffmpeg exited with code 1' });
    expect(await mod.resolveVideoPath('Lap.vbo', DIR)).toEqual({
      path: `${DIR}/Lap_0001.mp4`,
      fileName: 'Lap_0001.mp4',
    });
    expect(logs.some((l) => l.startsWith('[resolveVideoPath] Directory prefix-scan failed:'))).toBe(
      true,
    );
  });

  it('a folder outside the grants: every query refused, the expected name comes back', async () => {
    shell.addFolder('/mnt/convert', ['Lap.avi']);
    shell.refused.add('/mnt/convert');
    expect((await mod.resolveVideoPath('Lap.vbo', '/mnt/convert')).path).toBe(
      '/mnt/convert/Lap_0001.mp4',
    );
    expect(shell.commands()).not.toContain('convert_avi_to_mp4');
    expect(logs).toContain('[resolveVideoPath] No video file found for Lap.vbo in /mnt/convert');
  });

  it('a name from the service is used by its last path component only', async () => {
    shell.addFolder(DIR, ['Lap_0001.mp4']);
    shell.addFolder('/etc', ['Lap_0001.mp4']);
    for (const name of ['../../etc/Lap.vbo', 'C:\\x\\..\\Lap.vbo'])
      expect((await mod.resolveVideoPath(name, DIR)).path).toBe(`${DIR}/Lap_0001.mp4`);
    for (const call of shell.calls)
      expect(call.args.path ?? call.args.aviPath).toMatch(/^\/home\/u\/runs(\/[^/]*)?$/);
  });

  it('outside the desktop shell answers the expected name without asking', async () => {
    shell.uninstall();
    expect(await mod.resolveVideoPath('Lap.vbo.bak', '/d')).toEqual({
      path: '/d/Lap.vbo.bak_0001.mp4',
      fileName: 'Lap.vbo.bak_0001.mp4',
    });
    expect(await mod.toVideoUrl('/d/a b.mp4')).toBe('/d/a b.mp4');
    expect(shell.calls).toEqual([]);
  });
});

describe('toVideoUrl', () => {
  it('encodes the whole path as one segment of the video server address, asking once', async () => {
    shell.port = 5000;
    expect(await mod.toVideoUrl('C:\\Videos\\a b.mp4')).toBe(
      'http://127.0.0.1:5000/C%3A%5CVideos%5Ca%20b.mp4',
    );
    expect(await mod.toVideoUrl('/home/u/x.mp4')).toBe('http://127.0.0.1:5000/%2Fhome%2Fu%2Fx.mp4');
    expect(shell.commands()).toEqual(['get_video_stream_port']);
  });

  it('a first answer of 0 keeps the asset protocol for the page, even once the server listens', async () => {
    expect(await mod.toVideoUrl('/home/u/x.mp4')).toBe('asset://localhost/%2Fhome%2Fu%2Fx.mp4');
    shell.port = 5000;
    expect(await mod.toVideoUrl('/home/u/x.mp4')).toBe('asset://localhost/%2Fhome%2Fu%2Fx.mp4');
    expect(shell.commands()).toEqual(['get_video_stream_port']);
  });

  it('a failed port question fails the call and is asked again next time', async () => {
    shell.port = { error: 'bridge gone' };
    await expect(mod.toVideoUrl('/a.mp4')).rejects.toBe('bridge gone');
    shell.port = 7000;
    expect(await mod.toVideoUrl('/a.mp4')).toBe('http://127.0.0.1:7000/%2Fa.mp4');
    expect(shell.commands()).toEqual(['get_video_stream_port', 'get_video_stream_port']);
  });

  it('a name that cannot be encoded fails the call', async () => {
    shell.port = 5000;
    await expect(mod.toVideoUrl('/a\uD800.mp4')).rejects.toThrow(URIError);
  });
});

describe('videoFileMissing', () => {
  it.each([
    ['a file that is there', `${DIR}/Lap_0001.mp4`, false],
    ['a file that is not', `${DIR}/Gone_0001.mp4`, true],
    ['a folder the shell refuses', '/srv/runs/Lap_0001.mp4', true],
  ])('%s', async (_, path, missing) => {
    shell.addFolder(DIR, ['Lap_0001.mp4']);
    shell.refused.add('/srv/runs');
    expect(await mod.videoFileMissing(path)).toBe(missing);
  });

  it('outside the shell nothing is asked and nothing counts as missing', async () => {
    shell.uninstall();
    expect(await mod.videoFileMissing(`${DIR}/Gone_0001.mp4`)).toBe(false);
    expect(shell.calls).toEqual([]);
  });
});

describe('videoIdPath', () => {
  const sides = {
    sessionFolder: '/s',
    benchmarkFolder: '/b',
    sessionVideo: '/s/Lap_0001.mp4',
    benchmarkVideo: '/b/Ref_0001.mp4',
  };
  it.each([
    ['reference_video', 'driver', '/b/Ref_0001.mp4'],
    ['coach_video', 'driver', '/b/Ref_0001.mp4'],
    ['session_video', 'benchmark', '/s/Lap_0001.mp4'],
    ['driver_video', 'benchmark', '/s/Lap_0001.mp4'],
    ['GoPro_12.MP4', 'driver', '/s/GoPro_12.MP4'],
    ['GoPro_12.MP4', 'benchmark', '/b/GoPro_12.MP4'],
    ['clip-7', 'driver', '/s/Lap_0001.mp4'],
    ['clip-7', 'benchmark', '/b/Ref_0001.mp4'],
    ['../../etc/passwd.txt', 'driver', '/s/Lap_0001.mp4'],
    ['..\\x.mp4', 'benchmark', '/b/Ref_0001.mp4'],
    ['C:x.mp4', 'driver', '/s/Lap_0001.mp4'],
  ] as const)('%s on the %s side', (id, side, expected) => {
    expect(mod.videoIdPath(id, side, sides)).toBe(expected);
  });

  it('no video on a side gives no path', () => {
    expect(mod.videoIdPath('clip', 'driver', { sessionFolder: '/s', benchmarkFolder: '/b' })).toBe(
      null,
    );
  });
});
