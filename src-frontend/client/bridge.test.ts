// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { bridgeMessageProblem, convertFileSrc, inDesktopShell, invoke } from './bridge';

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

  it("refuses a message over the shell's bounds before posting it, with the shell's texts", async () => {
    const posted: unknown[] = [];
    installBridge(async (m) => {
      posted.push(m);
      return 'true';
    });
    let deep: Record<string, unknown> = {};
    for (let i = 0; i < 100_000; i++) deep = { a: deep };
    await expect(invoke('is_fof_supported', deep)).rejects.toBe(
      'invalid bridge message: nested deeper than 64 levels',
    );
    // The message itself is level 1 and its arguments level 2, as the shell counts brackets.
    let atLimit: Record<string, unknown> = {};
    for (let i = 0; i < 62; i++) atLimit = { a: atLimit };
    await expect(invoke('is_fof_supported', atLimit)).resolves.toBe(true);
    expect(posted).toHaveLength(1);
    const small = { maxDepth: 64, maxBytes: 40, maxBytesText: '40 B' };
    expect(bridgeMessageProblem({ cmd: 'x', args: { data: 'A'.repeat(20) } }, small)).toBe(
      'invalid bridge message: larger than 40 B',
    );
    expect(bridgeMessageProblem({ cmd: 'x', args: { data: 'A' } }, small)).toBeNull();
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
