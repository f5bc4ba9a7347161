import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeShell, deferred, json, type FakeOutcome } from './testing/FakeShell';
import { FakeWebSocket } from './testing/FakeWebSocket';
import { clearTokens, credentialsPersisted, setTokens } from './tokens';
import { WsClient, buildWsUrl, maskToken } from './wsClient';

let shell: FakeShell;
let client: WsClient;
let logs: { log: unknown[][]; warn: unknown[][]; error: unknown[][] };

const sockets = () => FakeWebSocket.instances;
const latest = () => FakeWebSocket.latest();
const progress = (n: number) => ({
  event: 'processing:progress',
  session_id: 's1',
  data: { step: n },
});

beforeEach(async () => {
  shell = new FakeShell().install();
  clearTokens();
  await credentialsPersisted();
  setTokens('tok-1', 'ref-1');
  FakeWebSocket.reset();
  vi.stubGlobal('WebSocket', FakeWebSocket);
  logs = { log: [], warn: [], error: [] };
  for (const level of ['log', 'warn', 'error'] as const) {
    vi.spyOn(console, level).mockImplementation(
      (...args: unknown[]) => void logs[level].push(args),
    );
  }
  vi.useFakeTimers();
  client = new WsClient();
});

afterEach(() => {
  client.disconnect();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  shell.uninstall();
});

describe('address', () => {
  it.each([
    ['https://svc.example/telemetry', 'T', 'wss://svc.example/telemetry/ws?token=T'],
    ['http://127.0.0.1:8080/telemetry/', 'T', 'ws://127.0.0.1:8080/telemetry/ws?token=T'],
    [
      'https://svc.example/telemetry',
      'eyJ.a-b_c',
      'wss://svc.example/telemetry/ws?token=eyJ.a-b_c',
    ],
    ['https://svc.example/telemetry', 'a+b/c=', 'wss://svc.example/telemetry/ws?token=a+b/c='],
  ])('derives the socket address from %s', (base, token, expected) => {
    expect(buildWsUrl(token, base)).toBe(expected);
  });

  it('never logs the token', () => {
    client.connect();
    expect(maskToken('wss://h/ws?token=abc&x=1')).toBe('wss://h/ws?token=***&x=1');
    expect(latest().url).toContain('token=tok-1');
    expect(JSON.stringify(logs)).not.toContain('tok-1');
    expect(logs.log).toContainEqual(['[ws] connecting to', expect.stringContaining('token=***')]);
  });
});

describe('connecting', () => {
  it('opens no second socket while one is connecting or open', () => {
    client.connect();
    client.connect();
    latest().serverOpen();
    client.connect();
    expect(sockets()).toHaveLength(1);
    expect(client.isConnected).toBe(true);
  });

  it('does nothing without an access token and schedules no retry', () => {
    clearTokens();
    client.connect();
    vi.advanceTimersByTime(60_000);
    expect(sockets()).toHaveLength(0);
    expect(logs.warn).toContainEqual(['[ws] no access token — skipping connect']);
  });

  it('closes a handshake that never completes after 15 s and backs off 1, 2, 4 ... 30 s', () => {
    const waits: number[] = [];
    client.connect();
    for (let attempt = 0; attempt < 8; attempt++) {
      const socket = latest();
      vi.advanceTimersByTime(14_999);
      expect(socket.closeCalls).toBe(0);
      vi.advanceTimersByTime(1);
      expect(socket.closeCalls).toBe(1);
      socket.serverClose(1006);
      const before = sockets().length;
      let waited = 0;
      while (sockets().length === before) {
        vi.advanceTimersByTime(1000);
        waited += 1000;
      }
      waits.push(waited);
    }
    expect(waits).toEqual([1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000]);
  });

  it('restores the first back-off wait after a successful open', () => {
    client.connect();
    for (let i = 0; i < 3; i++) {
      latest().serverClose(1006);
      vi.advanceTimersByTime(30_000);
    }
    latest().serverOpen();
    const count = sockets().length;
    latest().serverClose(1011);
    vi.advanceTimersByTime(999);
    expect(sockets()).toHaveLength(count);
    vi.advanceTimersByTime(1);
    expect(sockets()).toHaveLength(count + 1);
  });

  it('retries with back-off when the socket cannot be created', () => {
    FakeWebSocket.throwOnCreate = true;
    client.connect();
    expect(logs.error[0][0]).toBe('[ws] WebSocket constructor threw:');
    FakeWebSocket.throwOnCreate = false;
    vi.advanceTimersByTime(1000);
    expect(sockets()).toHaveLength(1);
  });
});

describe('keep-alive', () => {
  it('pings every 30 s; an answered ping keeps the line, an unanswered one forces a reconnect', () => {
    client.connect();
    const socket = latest();
    socket.serverOpen();
    vi.advanceTimersByTime(30_000);
    expect(socket.sent).toEqual(['{"type":"ping"}']);
    socket.serverSend({ type: 'pong' });
    vi.advanceTimersByTime(10_000);
    expect(socket.closeCalls).toBe(0);
    vi.advanceTimersByTime(20_000);
    expect(socket.sent).toHaveLength(2);
    vi.advanceTimersByTime(10_000);
    expect(socket.closeCalls).toBe(1);
    expect(logs.warn).toContainEqual([
      '[ws] pong timeout after',
      10000,
      'ms — connection presumed dead',
    ]);
    expect(client.isConnected).toBe(false);
    vi.advanceTimersByTime(1000);
    expect(sockets()).toHaveLength(2);
  });

  it('forces a reconnect when the ping cannot be sent', () => {
    client.connect();
    latest().serverOpen();
    latest().failSend = true;
    vi.advanceTimersByTime(30_000);
    expect(logs.warn).toContainEqual(['[ws] failed to send keepalive ping']);
    vi.advanceTimersByTime(1000);
    expect(sockets()).toHaveLength(2);
  });
});

describe('messages', () => {
  it('answers the service ping, drops what is not JSON and hands progress to every listener', () => {
    const seen: unknown[] = [];
    client.subscribe(() => {
      throw new Error('broken listener');
    });
    const unsubscribe = client.subscribe((m) => seen.push(m));
    client.connect();
    const socket = latest();
    socket.serverOpen();
    socket.serverSend({ type: 'ping' });
    socket.serverSend('not json {');
    socket.serverSend(progress(1));
    expect(socket.sent).toEqual(['{"type":"pong"}']);
    expect(seen).toEqual([progress(1)]);
    expect(logs.error).toContainEqual(['[ws] listener error:', expect.any(Error)]);
    unsubscribe();
    socket.serverSend(progress(2));
    expect(seen).toHaveLength(1);
  });
});

describe('close code 4001', () => {
  it('renews the token once and reconnects at once with the new token', async () => {
    shell.handler = () => json(200, { access_token: 'tok-2', refresh_token: 'ref-2' });
    client.connect();
    latest().serverOpen();
    latest().serverClose(4001, 'token expired', true);
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.requests.map((r) => r.path)).toEqual([expect.stringMatching(/\/auth\/refresh$/)]);
    expect(sockets()).toHaveLength(2);
    expect(latest().url).toContain('token=tok-2');
  });

  it('stays disconnected when the renewal fails', async () => {
    shell.handler = () => json(401, {});
    client.connect();
    latest().serverClose(4001);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sockets()).toHaveLength(1);
    expect(logs.warn).toContainEqual(['[ws] token refresh failed — not reconnecting']);
  });

  it('does not reconnect when a sign-out happened while the renewal ran', async () => {
    const reply = deferred<FakeOutcome>();
    shell.handler = () => reply.promise;
    client.connect();
    latest().serverClose(4001);
    client.disconnect();
    reply.resolve(json(200, { access_token: 'tok-2', refresh_token: 'ref-2' }));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sockets()).toHaveLength(1);
  });
});

describe('sockets the client has let go', () => {
  it('after disconnect, the old close event schedules nothing and does not disturb a new connect', () => {
    client.connect();
    const old = latest();
    old.serverOpen();
    client.disconnect();
    client.connect();
    const fresh = latest();
    old.serverClose(1000, '', true);
    vi.advanceTimersByTime(60_000);
    expect(sockets()).toEqual([old, fresh]);
    fresh.serverOpen();
    expect(client.isConnected).toBe(true);
  });

  it('ignores messages and opens of a socket replaced by a forced reconnect', () => {
    const seen: unknown[] = [];
    client.subscribe((m) => seen.push(m));
    client.connect();
    const old = latest();
    old.serverOpen();
    vi.advanceTimersByTime(40_000); // ping unanswered: the client lets the socket go
    old.serverSend(progress(1));
    old.serverClose(1006);
    vi.advanceTimersByTime(1000);
    expect(sockets()).toHaveLength(2);
    expect(seen).toEqual([]);
    latest().serverOpen();
    latest().serverSend(progress(2));
    expect(seen).toEqual([progress(2)]);
  });
});

describe('ensureConnected', () => {
  it('resolves at once while open', async () => {
    client.connect();
    latest().serverOpen();
    await expect(client.ensureConnected()).resolves.toBeUndefined();
    expect(sockets()).toHaveLength(1);
  });

  it('rejects at once without an access token', async () => {
    clearTokens();
    await expect(client.ensureConnected()).rejects.toThrow('WebSocket failed to initialise');
  });

  it('replaces a socket that is still connecting and resolves when the new one opens', async () => {
    client.connect();
    const old = latest();
    const waiting = client.ensureConnected();
    expect(old.closeCalls).toBe(1);
    expect(sockets()).toHaveLength(2);
    latest().serverOpen();
    await expect(waiting).resolves.toBeUndefined();
    old.serverClose(1006);
    vi.advanceTimersByTime(20_000);
    expect(sockets()).toHaveLength(2);
    expect(client.isConnected).toBe(true);
  });

  it('rejects with the close code when the socket closes during the connect', async () => {
    const waiting = client.ensureConnected();
    latest().serverClose(1008);
    await expect(waiting).rejects.toThrow('WebSocket closed during connect: code=1008');
  });

  it('rejects after 15 s when the handshake does not complete', async () => {
    const waiting = client.ensureConnected().catch((e: Error) => e.message);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(await waiting).toMatch(/^WebSocket (connect timeout|closed during connect)/);
  });
});
