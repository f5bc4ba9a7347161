// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { convertFileSrc, inDesktopShell, invoke } from './bridge';

type W = { webkit?: unknown };

afterEach(() => {
  delete (window as unknown as W).webkit;
});

function installBridge(postMessage: (m: { cmd: string; args: unknown }) => Promise<unknown>) {
  (window as unknown as W).webkit = { messageHandlers: { pacewise: { postMessage } } };
}

describe('bridge', () => {
  it('parses the JSON answer and passes the command and arguments', async () => {
    const seen: unknown[] = [];
    installBridge(async (m) => {
      seen.push(m);
      return '{"ok":[1,2]}';
    });
    expect(inDesktopShell()).toBe(true);
    await expect(invoke('parse_fof_file', { filePath: '/a.xrk' })).resolves.toEqual({ ok: [1, 2] });
    expect(seen).toEqual([{ cmd: 'parse_fof_file', args: { filePath: '/a.xrk' } }]);
  });

  it('rejects with the plain error text whatever form the shell used', async () => {
    installBridge(async () => {
      throw new Error('command nope not found');
    });
    await expect(invoke('nope')).rejects.toBe('command nope not found');
    installBridge(() => Promise.reject('File not found: /x'));
    await expect(invoke('parse_fof_file')).rejects.toBe('File not found: /x');
  });

  it('is absent outside the shell', async () => {
    expect(inDesktopShell()).toBe(false);
    await expect(invoke('is_fof_supported')).rejects.toBeTypeOf('string');
  });

  it('encodes the whole path as one segment of the asset address', () => {
    expect(convertFileSrc('/home/a b/v#1.mp4')).toBe(
      'asset://localhost/%2Fhome%2Fa%20b%2Fv%231.mp4',
    );
  });
});
