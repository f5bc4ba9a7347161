// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AnalysisResult, Finding } from '../../api/analysisTypes';
import { FakeFolderShell } from '../../api/testing/FakeFolderShell';

type Module = typeof import('./findingVideoMap');
let mod: Module;
let shell: FakeFolderShell;

beforeEach(async () => {
  vi.resetModules();
  mod = await import('./findingVideoMap');
  shell = new FakeFolderShell().install();
  shell.port = 5000;
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

const clip = (id: string) => ({
  video_file_id: id,
  start_timestamp_ms: 0,
  end_timestamp_ms: 1000,
  label: '',
  description: '',
});
const analysis = (findings: Array<[string[], string[]]>): AnalysisResult => ({
  id: 'r',
  session_id: 's',
  status: 'complete',
  triggered_by: '',
  triggered_at: '',
  findings: findings.map(
    ([driver, benchmark], i) =>
      ({
        id: `f${i}`,
        video_references: driver.map(clip),
        reference_video_references: benchmark.map(clip),
      }) as unknown as Finding,
  ),
});
const url = (path: string) => `http://127.0.0.1:5000/${encodeURIComponent(path)}`;

describe('clip videos', () => {
  it('maps each kind of id to the session or benchmark video or a file in the folder', async () => {
    shell.addFolder('/h/run', ['Run_0001.mp4']).addFolder('/h/pro', ['Pro_0001.mp4']);
    const map = await mod.mapClipVideos({
      analysis: analysis([
        [['driver_video', 'lap3.mp4'], ['coach_video']],
        [
          ['cam-7', 'shared'],
          ['shared', 'ref.mp4', '../x.mp4'],
        ],
      ]),
      sessionFileName: 'Run.vbo',
      benchmarkFileName: 'Pro.vbo',
      sessionFolder: '/h/run',
      benchmarkFolder: '/h/pro',
    });
    expect(map).toEqual({
      driver_video: url('/h/run/Run_0001.mp4'),
      'lap3.mp4': url('/h/run/lap3.mp4'),
      'cam-7': url('/h/run/Run_0001.mp4'),
      shared: url('/h/run/Run_0001.mp4'),
      'ref::coach_video': url('/h/pro/Pro_0001.mp4'),
      coach_video: url('/h/pro/Pro_0001.mp4'),
      'ref::shared': url('/h/pro/Pro_0001.mp4'),
      'ref::ref.mp4': url('/h/pro/ref.mp4'),
      'ref.mp4': url('/h/pro/ref.mp4'),
      // An id that could leave the folder is only an id.
      'ref::../x.mp4': url('/h/pro/Pro_0001.mp4'),
      '../x.mp4': url('/h/pro/Pro_0001.mp4'),
    });
  });

  it('without a benchmark folder the session folder serves; no clips, no queries', async () => {
    const map = await mod.mapClipVideos({
      analysis: analysis([[[], ['lap1.avi']]]),
      sessionFileName: undefined,
      benchmarkFileName: undefined,
      sessionFolder: '/h/run',
      benchmarkFolder: undefined,
    });
    expect(map).toEqual({
      'ref::lap1.avi': url('/h/run/lap1.avi'),
      'lap1.avi': url('/h/run/lap1.avi'),
    });
    shell.calls.length = 0;
    expect(
      await mod.mapClipVideos({
        analysis: analysis([[[], []]]),
        sessionFileName: 'Run.vbo',
        benchmarkFileName: undefined,
        sessionFolder: '/h/run',
        benchmarkFolder: undefined,
      }),
    ).toEqual({});
    expect(shell.calls).toEqual([]);
  });

  it('a merge sets only changed keys and keeps the same map when nothing changed', () => {
    const map = { a: 'u1', b: 'hand' };
    expect(mod.mergeVideoMap(map, { a: 'u1' })).toBe(map);
    expect(mod.mergeVideoMap(map, { a: 'u2', c: 'u3' })).toEqual({ a: 'u2', b: 'hand', c: 'u3' });
  });
});
