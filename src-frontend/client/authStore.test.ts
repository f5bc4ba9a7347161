import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiRequest } from './apiClient';
import { useAuthStore } from './authStore';
import { FakeShell, json, type FakeOutcome, type FakeRequest } from './testing/FakeShell';
import { FakeWebSocket } from './testing/FakeWebSocket';
import { clearTokens, credentialsPersisted, getAccessToken } from './tokens';
import { wsClient } from './wsClient';

const driver = {
  email: 'd@x.test',
  can_drive: true,
  can_coach: false,
  is_admin: false,
  mfa_enabled: false,
  default_coach_id: null,
};
const initial = {
  user: null,
  isAuthenticated: false,
  isLoading: true,
  mfaPending: false,
  mfaSessionToken: null,
};

let shell: FakeShell;
let connect: ReturnType<typeof vi.spyOn>;
let disconnect: ReturnType<typeof vi.spyOn>;
const store = () => useAuthStore.getState();
const snapshot = () => {
  const { user, isAuthenticated, isLoading, mfaPending, mfaSessionToken } = store();
  return { user, isAuthenticated, isLoading, mfaPending, mfaSessionToken };
};
const calls = () => shell.requests.map((r) => `${r.method} ${r.path.replace(/^\/telemetry/, '')}`);

/** The service's auth routes as these tests need them; `routes` overrides single paths. */
function service(routes: Record<string, (r: FakeRequest) => FakeOutcome> = {}) {
  shell.handler = (r) => {
    const path = r.path.replace(/^\/telemetry/, '');
    if (routes[path]) return routes[path](r);
    if (path === '/auth/profile') {
      return r.headers.authorization === 'Bearer acc'
        ? json(200, driver)
        : json(401, { message: 'Not signed in' });
    }
    if (path === '/auth/logout') return json(200, {});
    return json(404, {});
  };
}

beforeEach(async () => {
  shell = new FakeShell().install();
  clearTokens();
  await credentialsPersisted();
  useAuthStore.setState(initial);
  connect = vi.spyOn(wsClient, 'connect').mockImplementation(() => undefined);
  disconnect = vi.spyOn(wsClient, 'disconnect').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
  shell.uninstall();
});

describe('start-up', () => {
  it.each([
    [
      'stored credentials and a reachable service',
      { access_token: 'acc', refresh_token: 'ref' },
      undefined,
      { ...initial, user: driver, isAuthenticated: true, isLoading: false },
      ['GET /auth/profile'],
      1,
      2,
    ],
    [
      'nothing stored',
      {},
      undefined,
      { ...initial, isLoading: false },
      ['GET /auth/profile'],
      0,
      0,
    ],
    [
      'no network',
      { access_token: 'acc', refresh_token: 'ref' },
      { networkError: 'Could not connect' },
      { ...initial, isLoading: false },
      ['GET /auth/profile'],
      0,
      0,
    ],
  ])('with %s', async (_, stored, profileOutcome, expected, requests, connects, keysLeft) => {
    for (const [key, value] of Object.entries(stored)) shell.credentials.set(key, value);
    service(profileOutcome ? { '/auth/profile': () => profileOutcome } : {});
    await store().initialize();
    expect(snapshot()).toEqual(expected);
    expect(calls()).toEqual(requests);
    expect(connect).toHaveBeenCalledTimes(connects);
    await credentialsPersisted();
    expect(shell.credentials.size).toBe(keysLeft);
  });

  it('sends the profile request with the stored bearer', async () => {
    shell.credentials.set('access_token', 'acc');
    shell.credentials.set('refresh_token', 'ref');
    service();
    await store().initialize();
    expect(shell.requests[0].headers.authorization).toBe('Bearer acc');
  });

  it('sends the profile request without a bearer when nothing is stored', async () => {
    service();
    await store().initialize();
    expect(calls()[0]).toBe('GET /auth/profile');
    expect(shell.requests[0].headers.authorization).toBeUndefined();
  });

  it('renews an expired stored token once and asks for the profile again', async () => {
    shell.credentials.set('access_token', 'expired');
    shell.credentials.set('refresh_token', 'ref');
    service({ '/auth/refresh': () => json(200, { access_token: 'acc', refresh_token: 'ref2' }) });
    await store().initialize();
    expect(calls()).toEqual(['GET /auth/profile', 'POST /auth/refresh', 'GET /auth/profile']);
    expect(snapshot()).toMatchObject({ isAuthenticated: true, user: driver });
  });
});

describe('sign-in', () => {
  it('without a second factor: stores the credentials, signs in and opens the socket', async () => {
    service({
      '/auth/login': () => json(200, { access_token: 'acc', refresh_token: 'ref', user: driver }),
    });
    await expect(store().login('d@x.test', 'pw')).resolves.toEqual({ mfa_required: false });
    expect(snapshot()).toMatchObject({ isAuthenticated: true, user: driver, mfaPending: false });
    expect(connect).toHaveBeenCalledTimes(1);
    expect(shell.requests[0].headers.authorization).toBeUndefined();
    await credentialsPersisted();
    expect(shell.credentials.get('access_token')).toBe('acc');
  });

  it('a sign-in over another one reopens the socket with its own token', async () => {
    connect.mockRestore();
    disconnect.mockRestore();
    FakeWebSocket.reset();
    vi.stubGlobal('WebSocket', FakeWebSocket);
    let token = 'acc-1';
    service({
      '/auth/login': () => json(200, { access_token: token, refresh_token: 'ref', user: driver }),
    });
    await store().login('d@x.test', 'pw');
    const first = FakeWebSocket.latest();
    first.serverOpen();
    token = 'acc-2';
    await store().login('c@x.test', 'pw');
    expect(first.closeCalls).toBe(1);
    expect(FakeWebSocket.instances).toHaveLength(2);
    expect(FakeWebSocket.latest().url).toContain('token=acc-2');
    wsClient.disconnect();
    vi.unstubAllGlobals();
  });

  it('a reply without "user" costs one extra profile request', async () => {
    service({ '/auth/login': () => json(200, { access_token: 'acc', refresh_token: 'ref' }) });
    await store().login('d@x.test', 'pw');
    expect(calls()).toEqual(['POST /auth/login', 'GET /auth/profile']);
    expect(store().user).toEqual(driver);
  });

  it('with a second factor: keeps the interim token only in the store state', async () => {
    service({ '/auth/login': () => json(200, { mfa_required: true, access_token: 'interim' }) });
    await expect(store().login('d@x.test', 'pw')).resolves.toEqual({ mfa_required: true });
    expect(snapshot()).toMatchObject({
      mfaPending: true,
      mfaSessionToken: 'interim',
      isAuthenticated: false,
    });
    expect(getAccessToken()).toBeNull();
    expect(connect).not.toHaveBeenCalled();
    await credentialsPersisted();
    expect(shell.credentials.size).toBe(0);
  });

  it.each([
    [
      'completeMfa',
      '/auth/mfa/verify',
      (s: typeof store) => s().completeMfa('123456'),
      { code: '123456', session_token: 'interim' },
    ],
    [
      'completeMfaRecovery',
      '/auth/mfa/recovery',
      (s: typeof store) => s().completeMfaRecovery('abcd-efgh'),
      { recovery_code: 'abcd-efgh', session_token: 'interim' },
    ],
  ])('%s completes the pending sign-in', async (_, path, complete, body) => {
    service({
      [path]: () => json(200, { access_token: 'acc', refresh_token: 'ref', user: driver }),
    });
    useAuthStore.setState({ mfaPending: true, mfaSessionToken: 'interim' });
    await complete(store);
    const request = shell.requests.find((r) => r.path.endsWith(path))!;
    expect(request.json()).toEqual(body);
    expect(request.headers.authorization).toBeUndefined();
    expect(snapshot()).toMatchObject({
      isAuthenticated: true,
      mfaPending: false,
      mfaSessionToken: null,
    });
    expect(connect).toHaveBeenCalledTimes(1);
  });

  it('completeMfa without an interim token sends only the code', async () => {
    service({
      '/auth/mfa/verify': () =>
        json(200, { access_token: 'acc', refresh_token: 'ref', user: driver }),
    });
    await store().completeMfa('654321');
    expect(shell.requests[0].json()).toEqual({ code: '654321' });
  });

  it('a failed second factor leaves the pending state as it was', async () => {
    service({ '/auth/mfa/verify': () => json(401, { message: 'Invalid code' }) });
    useAuthStore.setState({ mfaPending: true, mfaSessionToken: 'interim' });
    await expect(store().completeMfa('000000')).rejects.toMatchObject({ message: 'Invalid code' });
    expect(snapshot()).toMatchObject({
      mfaPending: true,
      mfaSessionToken: 'interim',
      isAuthenticated: false,
    });
  });
});

describe('sign-out', () => {
  async function signIn() {
    service({
      '/auth/login': () => json(200, { access_token: 'acc', refresh_token: 'ref', user: driver }),
    });
    await store().login('d@x.test', 'pw');
    await credentialsPersisted();
    useAuthStore.setState({ isLoading: false });
  }

  it('tells the service with the bearer and the refresh token, then forgets everything', async () => {
    await signIn();
    await store().logout();
    const request = shell.requests.find((r) => r.path.endsWith('/auth/logout'))!;
    expect(request.headers.authorization).toBe('Bearer acc');
    expect(request.json()).toEqual({ refresh_token: 'ref' });
    expect(disconnect).toHaveBeenCalled();
    expect(snapshot()).toEqual({ ...initial, isLoading: false });
    await credentialsPersisted();
    expect(shell.credentials.size).toBe(0);
  });

  it('signs out locally while the service is unreachable', async () => {
    await signIn();
    service({ '/auth/logout': () => ({ networkError: 'Could not connect' }) });
    await store().logout();
    expect(snapshot().isAuthenticated).toBe(false);
    await credentialsPersisted();
    expect(shell.credentials.size).toBe(0);
  });

  it('a failed renewal in any request signs out through the logout hook', async () => {
    await signIn();
    service({ '/x': () => json(401, {}), '/auth/refresh': () => json(401, {}) });
    await expect(apiRequest('/x')).rejects.toMatchObject({ status: 401 });
    expect(disconnect).toHaveBeenCalled();
    expect(snapshot()).toMatchObject({ isAuthenticated: false, user: null, isLoading: false });
  });
});
