// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ShellHttpError, shellFetch } from './shellHttp';
import { FakeShell, deferred, type FakeOutcome } from './testing/FakeShell';

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell().install();
});
afterEach(() => shell.uninstall());

describe('shellFetch', () => {
  it('hands the method, address, header pairs and Base64 body to the plugin', async () => {
    shell.handler = () => ({ status: 201, headers: { 'x-id': '9' }, body: 'made' });
    const reply = await shellFetch('https://svc.test/t/x', {
      method: 'post',
      headers: [
        ['Content-Type', 'application/json'],
        ['X-A', '1'],
      ],
      body: '{"a":"é"}',
    });
    const fetchCall = shell.calls.find((c) => c.cmd === 'plugin:http|fetch')!;
    expect(fetchCall.args.clientConfig).toEqual({
      method: 'POST',
      url: 'https://svc.test/t/x',
      headers: [
        ['Content-Type', 'application/json'],
        ['X-A', '1'],
      ],
      data: Buffer.from('{"a":"é"}').toString('base64'),
      connectTimeout: null,
    });
    expect([reply.status, reply.ok, reply.headers.get('X-Id')]).toEqual([201, true, '9']);
    expect(await reply.text()).toBe('made');
  });

  it('streams the body chunk by chunk until the shell marks its end', async () => {
    shell.handler = () => ({ status: 200, chunks: ['ab', 'cd', 'e'] });
    const reply = await shellFetch('https://svc.test/');
    const reader = reply.body!.getReader();
    const seen: string[] = [];
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      seen.push(new TextDecoder().decode(value));
    }
    expect(seen).toEqual(['ab', 'cd', 'e']);
    expect(shell.commands('plugin:http|fetch_read_body')).toHaveLength(4);
  });

  it.each([204, 304])('reads no body for status %i and frees it in the shell', async (status) => {
    shell.handler = () => ({ status });
    const reply = await shellFetch('https://svc.test/');
    expect(reply.body).toBeNull();
    expect(await reply.text()).toBe('');
    expect(shell.commands('plugin:http|fetch_read_body')).toEqual([]);
    expect(shell.commands('plugin:http|fetch_cancel_body')).toHaveLength(1);
  });

  it('cancels the pending request when the signal fires before the head arrives', async () => {
    shell.handler = () => new Promise<FakeOutcome>(() => undefined);
    const controller = new AbortController();
    const pending = shellFetch('https://svc.test/', { signal: controller.signal }).catch((e) => e);
    await new Promise((r) => setTimeout(r, 0));
    controller.abort();
    const error = await pending;
    expect(error.name).toBe('AbortError');
    expect(shell.commands('plugin:http|fetch_cancel')).toHaveLength(1);
  });

  it('cancels the pending body read when the signal fires during it', async () => {
    shell.handler = () => ({ status: 200, hangBody: true });
    const controller = new AbortController();
    const reply = await shellFetch('https://svc.test/', { signal: controller.signal });
    const text = reply.text().catch((e) => e);
    await new Promise((r) => setTimeout(r, 0));
    controller.abort();
    expect((await text).name).toBe('AbortError');
    expect(shell.commands('plugin:http|fetch_cancel_body')).toHaveLength(1);
  });

  it('does not start a request whose signal has already fired', async () => {
    await expect(
      shellFetch('https://svc.test/', { signal: AbortSignal.abort() }),
    ).rejects.toMatchObject({
      name: 'AbortError',
    });
    expect(shell.calls).toEqual([]);
  });

  it('rejects with the shell text when there is no reply at all', async () => {
    const gate = deferred<FakeOutcome>();
    shell.handler = () => gate.promise;
    const pending = shellFetch('https://svc.test/').catch((e) => e);
    gate.resolve({ networkError: 'url not allowed on the configured scope: ftp://x' });
    const error = await pending;
    expect(error).toBeInstanceOf(ShellHttpError);
    expect(error.message).toBe('url not allowed on the configured scope: ftp://x');
  });

  it('frees an unread body through discard', async () => {
    shell.handler = () => ({ status: 500, body: 'nope' });
    const reply = await shellFetch('https://svc.test/');
    await reply.discard();
    expect(shell.commands('plugin:http|fetch_cancel_body')).toHaveLength(1);
  });
});
