// @vitest-environment node
// The platform's own FormData, Request and File, which encode multipart forms as a web view does.
import { File as PlatformFile } from 'node:buffer';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiRequest, isApiError, refreshAccessToken, uploadFile } from './apiClient';
import { API_BASE_URL } from './config';
import { ShellHttpError } from './shellHttp';
import { FakeShell, deferred, json, type FakeOutcome, type FakeRequest } from './testing/FakeShell';
import {
  clearTokens,
  credentialsPersisted,
  getAccessToken,
  getRefreshToken,
  setLogoutHandler,
  setTokens,
} from './tokens';

let shell: FakeShell;
let logouts: number;

beforeEach(async () => {
  shell = new FakeShell().install();
  logouts = 0;
  setLogoutHandler(() => logouts++);
  clearTokens();
  await credentialsPersisted();
});

afterEach(() => {
  vi.useRealTimers();
  shell.uninstall();
});

const servicePaths = () =>
  shell.requests.map((r) => `${r.method} ${r.path.replace(new URL(API_BASE_URL).pathname, '')}`);

async function signedIn(access = 'A1', refresh = 'R1') {
  setTokens(access, refresh);
  await credentialsPersisted();
}

/** A service whose access tokens are A{n}; /auth/refresh hands out the next one. */
function renewingService(options: { refreshReply?: (r: FakeRequest) => FakeOutcome } = {}) {
  let current = 'A1';
  let issued = 1;
  shell.handler = (request) => {
    if (request.path.endsWith('/auth/refresh')) {
      if (options.refreshReply) return options.refreshReply(request);
      issued++;
      current = `A${issued}`;
      return json(200, { access_token: current, refresh_token: `R${issued}` });
    }
    if (request.headers.authorization !== `Bearer ${current}`)
      return json(401, { message: 'Token expired' });
    return json(200, { path: request.path, token: current });
  };
  return { expire: () => (current = 'A-unknown') };
}

describe('apiRequest', () => {
  it('sends JSON with the bearer header, caller headers over the defaults, and no bearer for noAuth', async () => {
    await signedIn();
    shell.handler = () => json(200, { ok: true });
    await expect(apiRequest('/telemetry/sessions')).resolves.toEqual({ ok: true });
    await apiRequest('/auth/login', {
      method: 'POST',
      body: { email: 'a@b.c' },
      noAuth: true,
      headers: { 'X-Trace': '7' },
    });
    await apiRequest('/x', { headers: { 'Content-Type': 'text/plain' } });

    const [get, login, custom] = shell.requests;
    expect(get.url).toBe(`${API_BASE_URL}/telemetry/sessions`);
    expect(get.method).toBe('GET');
    expect(get.headers).toMatchObject({
      'content-type': 'application/json',
      authorization: 'Bearer A1',
    });
    expect(get.body).toBeNull();
    expect(login.headers.authorization).toBeUndefined();
    expect(login.headers['x-trace']).toBe('7');
    expect(login.json()).toEqual({ email: 'a@b.c' });
    expect(custom.headers['content-type']).toBe('text/plain');
  });

  it.each([
    ['a 204 reply', { status: 204 }],
    ['a 200 reply with an empty body', { status: 200, body: '' }],
  ])('answers an empty object for %s', async (_, reply) => {
    shell.handler = () => reply;
    await expect(apiRequest('/x')).resolves.toEqual({});
  });

  it('reads a body that arrives in several chunks', async () => {
    shell.handler = () => ({ status: 200, chunks: ['{"laps":[1,', '2,3]', '}'] });
    await expect(apiRequest('/x')).resolves.toEqual({ laps: [1, 2, 3] });
  });

  it.each([
    [
      'message and code',
      422,
      '{"message":"Bad lap","code":"E_LAP"}',
      { message: 'Bad lap', status: 422, code: 'E_LAP' },
    ],
    [
      'a numeric code, kept as a number',
      409,
      '{"message":"Taken","code":1062}',
      { message: 'Taken', status: 409, code: 1062 },
    ],
    [
      'a body that is not JSON',
      500,
      '<html>oops</html>',
      { message: 'Request failed with status 500', status: 500 },
    ],
    [
      'an empty message',
      404,
      '{"message":""}',
      { message: 'Request failed with status 404', status: 404 },
    ],
    [
      'a gateway error without message',
      502,
      '',
      {
        message: 'The server is temporarily unavailable. Please try again in a moment.',
        status: 502,
      },
    ],
  ])('turns a failing reply with %s into an ApiError', async (_, status, body, expected) => {
    vi.useFakeTimers();
    shell.handler = () => ({ status, body });
    const outcome = apiRequest('/x').catch((e) => e);
    await vi.advanceTimersByTimeAsync(3000);
    const error = await outcome;
    expect(error).toEqual(expected);
    expect(isApiError(error)).toBe(true);
  });

  it('re-sends a gateway error twice, after 1000 ms and 2000 ms, then fails', async () => {
    vi.useFakeTimers();
    const sentAt: number[] = [];
    shell.handler = () => {
      sentAt.push(Date.now());
      return { status: 503, body: '' };
    };
    const start = Date.now();
    const outcome = apiRequest('/x').catch((e) => e);
    await vi.advanceTimersByTimeAsync(999);
    expect(sentAt).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(sentAt).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1999);
    expect(sentAt).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    const error = await outcome;
    expect(sentAt.map((t) => t - start)).toEqual([0, 1000, 3000]);
    expect(error).toMatchObject({
      status: 503,
      message: 'The server is temporarily unavailable. Please try again in a moment.',
    });
  });

  it('answers the reply after one 503 and one wait of 1000 ms', async () => {
    vi.useFakeTimers();
    const replies = [{ status: 503, body: '{"message":"busy"}' }, json(200, { done: 1 })];
    shell.handler = () => replies.shift()!;
    const outcome = apiRequest('/x');
    await vi.advanceTimersByTimeAsync(1000);
    await expect(outcome).resolves.toEqual({ done: 1 });
    expect(shell.requests).toHaveLength(2);
  });

  it('keeps the last gateway reply message', async () => {
    vi.useFakeTimers();
    shell.handler = () => ({ status: 504, body: '{"message":"Upstream timed out","code":"GW"}' });
    const outcome = apiRequest('/x').catch((e) => e);
    await vi.advanceTimersByTimeAsync(3000);
    expect(await outcome).toEqual({ message: 'Upstream timed out', status: 504, code: 'GW' });
  });

  it('does not renew a 401 of a call made while signed out', async () => {
    await signedIn();
    shell.handler = () => json(401, { message: 'Invalid email or password' });
    await expect(
      apiRequest('/auth/login', { method: 'POST', noAuth: true, body: {} }),
    ).rejects.toEqual({
      message: 'Invalid email or password',
      status: 401,
    });
    expect(servicePaths()).toEqual(['POST /auth/login']);
    expect(getRefreshToken()).toBe('R1');
    expect(logouts).toBe(0);
  });

  it('lets a failure of the shell itself reach the caller unchanged', async () => {
    shell.handler = () => ({ networkError: 'Could not resolve host: service' });
    const error: unknown = await apiRequest('/x').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ShellHttpError);
    expect((error as ShellHttpError).message).toBe('Could not resolve host: service');
    expect(isApiError(error)).toBe(false);
  });
});

describe('token renewal', () => {
  it('shares one renewal between requests that meet 401 together and re-sends each', async () => {
    await signedIn('A0', 'R1');
    renewingService();
    const [a, b] = await Promise.all([apiRequest('/a'), apiRequest('/b')]);
    expect(a).toMatchObject({ path: expect.stringMatching(/\/a$/), token: 'A2' });
    expect(b).toMatchObject({ path: expect.stringMatching(/\/b$/), token: 'A2' });
    expect(servicePaths().filter((p) => p === 'POST /auth/refresh')).toHaveLength(1);
    const renewal = shell.requests.find((r) => r.path.endsWith('/auth/refresh'))!;
    expect(renewal.headers.authorization).toBeUndefined();
    expect(renewal.json()).toEqual({ refresh_token: 'R1' });
    await credentialsPersisted();
    expect(shell.credentials.get('access_token')).toBe('A2');
    expect(shell.credentials.get('refresh_token')).toBe('R2');
  });

  it('keeps the refresh token when the renewal reply carries none', async () => {
    await signedIn('old', 'R1');
    shell.handler = (r) =>
      r.path.endsWith('/auth/refresh') ? json(200, { access_token: 'A9' }) : json(200, {});
    await expect(refreshAccessToken()).resolves.toBe(true);
    await credentialsPersisted();
    expect([getAccessToken(), getRefreshToken()]).toEqual(['A9', 'R1']);
    expect(shell.credentials.get('refresh_token')).toBe('R1');
  });

  it('clears the credentials and runs the logout hook once per request when the renewal fails', async () => {
    await signedIn('A0', 'R1');
    renewingService({ refreshReply: () => json(401, { message: 'Refresh token revoked' }) });
    const errors = await Promise.all([
      apiRequest('/a').catch((e) => e),
      apiRequest('/b').catch((e) => e),
    ]);
    expect(errors).toEqual([
      { message: 'Session expired. Please log in again.', status: 401 },
      { message: 'Session expired. Please log in again.', status: 401 },
    ]);
    expect(logouts).toBe(2);
    await credentialsPersisted();
    expect(shell.credentials.size).toBe(0);
    expect(getAccessToken()).toBeNull();
  });

  it('does not renew a 401 on the re-sent request again', async () => {
    await signedIn('A0', 'R1');
    shell.handler = (r) =>
      r.path.endsWith('/auth/refresh') ? json(200, { access_token: 'A2' }) : json(401, {});
    await expect(apiRequest('/a')).rejects.toEqual({
      message: 'Request failed with status 401',
      status: 401,
    });
    expect(servicePaths()).toEqual(['GET /a', 'POST /auth/refresh', 'GET /a']);
  });

  it('drops a renewal that completes after a sign-out: the user stays signed out', async () => {
    await signedIn('A0', 'R1');
    const renewalReply = deferred<FakeOutcome>();
    shell.handler = (r) =>
      r.path.endsWith('/auth/refresh') ? renewalReply.promise : json(401, {});
    const request = apiRequest('/a').catch((e) => e);
    await vi.waitFor(() => expect(servicePaths()).toContain('POST /auth/refresh'));

    clearTokens(); // the user signs out while the renewal is on its way
    renewalReply.resolve(json(200, { access_token: 'A2', refresh_token: 'R2' }));

    expect(await request).toEqual({
      message: 'Session expired. Please log in again.',
      status: 401,
    });
    await credentialsPersisted();
    expect([getAccessToken(), getRefreshToken()]).toEqual([null, null]);
    expect(shell.credentials.size).toBe(0);
    expect(servicePaths()).toEqual(['GET /a', 'POST /auth/refresh']);
  });

  it('a renewal superseded by a new sign-in leaves the new credentials alone', async () => {
    await signedIn('A0', 'R1');
    const renewalReply = deferred<FakeOutcome>();
    shell.handler = (r) =>
      r.path.endsWith('/auth/refresh') ? renewalReply.promise : json(401, {});
    const request = apiRequest('/a').catch((e) => e);
    await vi.waitFor(() => expect(servicePaths()).toContain('POST /auth/refresh'));
    clearTokens();
    setTokens('B1', 'S1');
    renewalReply.resolve(json(200, { access_token: 'A2', refresh_token: 'R2' }));
    expect(await request).toMatchObject({ status: 401 });
    expect([getAccessToken(), getRefreshToken()]).toEqual(['B1', 'S1']);
    expect(logouts).toBe(0);
  });
});

describe('uploadFile', () => {
  const file = () =>
    new PlatformFile(['lap,speed\n1,42\n'], 'run 1.vbo', { type: 'text/plain' }) as unknown as Blob;

  it('posts a multipart form: the file first, then the fields in order, with the bearer header', async () => {
    await signedIn();
    shell.handler = () => json(201, { session_id: 's1' });
    await expect(
      uploadFile('/telemetry/upload', file(), { smoothing: 'true', circuit: 'Spa' }),
    ).resolves.toEqual({
      session_id: 's1',
    });
    const [request] = shell.requests;
    expect(request.method).toBe('POST');
    expect(request.headers.authorization).toBe('Bearer A1');
    const contentType = request.headers['content-type'];
    expect(contentType).toMatch(/^multipart\/form-data; boundary=/);
    const form = await new Response(request.body as BodyInit | null, {
      headers: { 'content-type': contentType },
    }).formData();
    expect([...form.keys()]).toEqual(['file', 'smoothing', 'circuit']);
    const sent = form.get('file') as File;
    expect(sent.name).toBe('run 1.vbo');
    expect(await sent.text()).toBe('lap,speed\n1,42\n');
    expect(form.get('circuit')).toBe('Spa');
  });

  it('fails with 408 when the reply head does not arrive within the time limit, and cancels the send', async () => {
    vi.useFakeTimers();
    shell.handler = () => new Promise<FakeOutcome>(() => undefined);
    const outcome = uploadFile('/up', file()).catch((e) => e);
    await vi.advanceTimersByTimeAsync(599_999);
    expect(shell.commands('plugin:http|fetch_cancel')).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toEqual({
      message: 'Upload timed out — the server took too long to respond',
      status: 408,
    });
    expect(shell.commands('plugin:http|fetch_cancel')).toEqual(['plugin:http|fetch_cancel']);
  });

  it('does not time out while the body of a reply whose head arrived is still being read', async () => {
    vi.useFakeTimers();
    shell.handler = () => ({ status: 200, chunks: ['{"ok":', 'true}'] });
    const outcome = uploadFile('/up', file(), undefined, 50);
    await vi.advanceTimersByTimeAsync(1000);
    await expect(outcome).resolves.toEqual({ ok: true });
    expect(shell.commands('plugin:http|fetch_cancel')).toEqual([]);
  });

  it.each([
    ['with its message', 'Connection refused', 'Connection refused'],
    ['without a message', '', 'Network error during upload'],
  ])('reports a send that did not reach the service %s with status 0', async (_, text, message) => {
    shell.handler = () => ({ networkError: text });
    expect(await uploadFile('/up', file()).catch((e) => e)).toEqual({ message, status: 0 });
  });

  it('renews on 401 and sends a rebuilt form with the new token', async () => {
    await signedIn('A0', 'R1');
    renewingService();
    await expect(uploadFile('/up', file(), { a: '1' })).resolves.toMatchObject({ token: 'A2' });
    const uploads = shell.requests.filter((r) => r.path.endsWith('/up'));
    expect(uploads.map((r) => r.headers.authorization)).toEqual(['Bearer A0', 'Bearer A2']);
    expect(uploads[1].text()).toContain('filename="run 1.vbo"');
    expect(uploads[1].body).not.toBe(uploads[0].body);
  });

  it('does not re-send gateway errors and uses its own fallback text', async () => {
    shell.handler = () => ({ status: 503, body: 'busy' });
    expect(await uploadFile('/up', file()).catch((e) => e)).toEqual({
      message: 'Upload failed with status 503',
      status: 503,
    });
    expect(shell.requests).toHaveLength(1);
  });
});
