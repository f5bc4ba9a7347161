// FakeTelemetryService: a stand-in for the remote telemetry service, which lies outside this
// system. It honours the service's general contract (JSON bodies, bearer tokens, renewal,
// error bodies with "message" and "code", the progress WebSocket with ping/pong and close code
// 4001) and the authentication endpoints the pages call. Everything is in memory. Tests read
// its request log and flip its switches; `node server.mjs --port N` runs it on its own.
import crypto from 'node:crypto';
import http from 'node:http';
import { fileURLToPath } from 'node:url';
import { WebSocketServer } from 'ws';
import { analysisRoutes } from './analysisRoutes.mjs';
import { BODY_LIMITS, readBody, writeJson } from './bodyReader.mjs';
import { coachingRoutes } from './coachingRoutes.mjs';
import { sessionRoutes } from './sessionRoutes.mjs';

const BASE_PATH = '/telemetry';

/** The second factor of every fake account: its authenticator always shows this code. */
export const FAKE_TOTP_CODE = '123456';

const token = (prefix) => `${prefix}-${crypto.randomBytes(12).toString('hex')}`;

const QR_SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 21 21" shape-rendering="crispEdges">' +
  '<rect width="21" height="21" fill="#fff"/><path d="M0 0h7v7H0zM14 0h7v7h-7zM0 14h7v7H0z' +
  'M9 9h3v3H9zM15 15h2v2h-2z" fill="#000"/></svg>';

function profileOf(account) {
  return {
    id: account.id,
    email: account.email,
    can_drive: account.can_drive,
    can_coach: account.can_coach,
    is_admin: account.is_admin,
    mfa_enabled: account.mfa_enabled,
    default_coach_id: null,
  };
}

/**
 * `limits`: overrides of BODY_LIMITS; `uploadReplyDelayMs`: uploads are answered only this long
 * after their body has arrived; `analysisJobMs`: an analysis job ends this long after its trigger
 * (null: only when a test ends it).
 */
export async function startFakeService({
  port = 0,
  host = '127.0.0.1',
  quiet = true,
  limits = {},
  uploadReplyDelayMs = 0,
  analysisJobMs = 3000,
} = {}) {
  const bodyLimits = { ...BODY_LIMITS, ...limits };
  const accounts = new Map(); // email -> account
  const accessTokens = new Map(); // token -> email
  const refreshTokens = new Map(); // token -> email
  const interimTokens = new Map(); // token -> email (second factor pending)
  let pendingSetup = null; // the account whose second factor is being set up
  const resetTokens = new Map(); // token -> email
  const log = [];
  const wsLog = [];
  const dropped = []; // requests whose client went away before the end of the body
  const sockets = new Set();
  const failures = []; // {path, status, body, times}
  const delays = []; // {path, ms, times}
  const options = { loginWithoutUser: false };

  function addAccount({
    email,
    password,
    can_drive = true,
    can_coach = false,
    is_admin = false,
    mfa = false,
  }) {
    const account = {
      id: crypto.randomUUID(),
      email,
      password,
      can_drive,
      can_coach,
      is_admin,
      mfa_enabled: mfa,
      recoveryCodes: mfa ? ['aaaa-bbbb-cccc', 'dddd-eeee-ffff'] : [],
    };
    accounts.set(email, account);
    return account;
  }

  function issueTokens(email) {
    const access = token('access');
    const refresh = token('refresh');
    accessTokens.set(access, email);
    refreshTokens.set(refresh, email);
    return { access_token: access, refresh_token: refresh, token_type: 'bearer' };
  }

  function signInReply(email) {
    const reply = issueTokens(email);
    return options.loginWithoutUser ? reply : { ...reply, user: profileOf(accounts.get(email)) };
  }

  function bearerAccount(req) {
    const header = req.headers.authorization ?? '';
    const match = /^Bearer (.+)$/.exec(header);
    const email = match ? accessTokens.get(match[1]) : undefined;
    return email ? accounts.get(email) : undefined;
  }

  const NOT_SIGNED_IN = [401, { message: 'Not authenticated', code: 'UNAUTHORIZED' }];

  const sendProgress = (message) => {
    for (const ws of sockets) ws.send(JSON.stringify(message));
  };
  // Endpoint groups beyond sign-in, each in a module of its own.
  const moduleContext = { bearerAccount, sendProgress, NOT_SIGNED_IN };
  const sessions = sessionRoutes(moduleContext);
  const coaching = coachingRoutes({ ...moduleContext, accounts, sessions: sessions.api });
  const analysis = analysisRoutes({
    ...moduleContext,
    sessions: sessions.api,
    jobMs: analysisJobMs,
  });
  const routeModules = [sessions, analysis, coaching];

  // Each route answers [status, body].
  const routes = {
    'POST /auth/register': (body) => {
      if (!body?.email || !body?.password)
        return [422, { message: 'Email and password are required', code: 'VALIDATION' }];
      if (accounts.has(body.email))
        return [409, { message: 'An account with this email already exists', code: 'EMAIL_TAKEN' }];
      addAccount({
        email: body.email,
        password: body.password,
        can_drive: body.role_intent !== 'coach',
        can_coach: body.role_intent === 'coach',
      });
      return [201, { message: 'Registration successful. Please confirm your email.' }];
    },
    'POST /auth/confirm-email': () => [200, { message: 'Email confirmed' }],
    'POST /auth/login': (body) => {
      const account = accounts.get(body?.email);
      if (!account || account.password !== body?.password) {
        return [401, { message: 'Invalid email or password', code: 'INVALID_CREDENTIALS' }];
      }
      if (account.mfa_enabled) {
        const interim = token('interim');
        interimTokens.set(interim, account.email);
        return [200, { mfa_required: true, access_token: interim }];
      }
      return [200, signInReply(account.email)];
    },
    'POST /auth/mfa/setup': (_, req) => {
      const account = bearerAccount(req);
      if (!account) return NOT_SIGNED_IN;
      pendingSetup = account;
      account.recoveryCodes = [
        'k3j9-x2m4-p8q1',
        'z7w2-r5t8-n3b6',
        'h4g6-c1v9-y2u5',
        'q8e3-l6o1-s9d4',
      ];
      return [
        200,
        {
          qr_code_url: `data:image/svg+xml;base64,${Buffer.from(QR_SVG).toString('base64')}`,
          secret: 'JBSWY3DPEHPK3PXP',
          recovery_codes: account.recoveryCodes,
        },
      ];
    },
    'POST /auth/mfa/verify': (body) => {
      if (body?.session_token) {
        const email = interimTokens.get(body.session_token);
        if (!email) return [401, { message: 'Sign-in session expired', code: 'MFA_SESSION' }];
        if (body.code !== FAKE_TOTP_CODE)
          return [401, { message: 'Invalid verification code', code: 'MFA_CODE' }];
        interimTokens.delete(body.session_token);
        return [200, signInReply(email)];
      }
      // The set-up confirmation comes with the code alone: this service ties it to the set-up
      // under way (a real one may use a cookie of its set-up reply).
      const account = pendingSetup;
      if (!account) return NOT_SIGNED_IN;
      if (body?.code !== FAKE_TOTP_CODE)
        return [400, { message: 'Invalid verification code', code: 'MFA_CODE' }];
      pendingSetup = null;
      account.mfa_enabled = true;
      return [200, { message: 'MFA enabled' }];
    },
    'POST /auth/mfa/recovery': (body) => {
      const email = interimTokens.get(body?.session_token);
      const account = email && accounts.get(email);
      if (!account) return [401, { message: 'Sign-in session expired', code: 'MFA_SESSION' }];
      const index = account.recoveryCodes.indexOf(body?.recovery_code);
      if (index < 0) return [401, { message: 'Invalid recovery code', code: 'MFA_RECOVERY' }];
      account.recoveryCodes.splice(index, 1);
      interimTokens.delete(body.session_token);
      return [200, signInReply(email)];
    },
    'POST /auth/refresh': (body) => {
      const email = refreshTokens.get(body?.refresh_token);
      if (!email) return [401, { message: 'Invalid refresh token', code: 'REFRESH_INVALID' }];
      refreshTokens.delete(body.refresh_token);
      return [200, issueTokens(email)];
    },
    'POST /auth/logout': (body, req) => {
      const header = req.headers.authorization ?? '';
      accessTokens.delete(header.replace(/^Bearer /, ''));
      refreshTokens.delete(body?.refresh_token);
      return [200, { message: 'Logged out' }];
    },
    'POST /auth/password/reset': (body) => {
      if (accounts.has(body?.email)) resetTokens.set(token('reset'), body.email);
      return [200, { message: 'If the account exists, a reset link has been sent.' }];
    },
    'POST /auth/password/confirm': (body) => {
      const email = resetTokens.get(body?.token);
      if (!email) return [400, { message: 'Invalid or expired reset token', code: 'RESET_TOKEN' }];
      resetTokens.delete(body.token);
      accounts.get(email).password = body.new_password;
      return [200, { message: 'Password updated' }];
    },
    'GET /auth/profile': (_, req) => {
      const account = bearerAccount(req);
      return account ? [200, profileOf(account)] : NOT_SIGNED_IN;
    },
  };

  function takeSwitch(list, path) {
    const entry = list.find((e) => e.path === path && e.times > 0);
    if (entry) entry.times--;
    return entry;
  }

  const UPLOADS = new Set(['/telemetry/upload', '/telemetry/upload-parsed']);
  const servicePath = (url) =>
    url.pathname.startsWith(BASE_PATH) ? url.pathname.slice(BASE_PATH.length) : url.pathname;

  // JSON bodies parsed (text that is no JSON kept as text), multipart forms as their text fields
  // and file parts, so tests can read either back from the log; a body too long to keep is
  // logged by its size only.
  async function serve(req, res) {
    const url = new URL(req.url, 'http://fake');
    // Outside the service's paths and its log: what a test in another process reads back.
    if (req.method === 'GET' && url.pathname === '/__fake/log') {
      res.writeHead(200, { 'content-type': 'application/json' });
      return writeJson(res, { log, wsLog, dropped });
    }
    const path = servicePath(url);
    const read = await readBody(req, bodyLimits);
    const { body, text: bodyText, multipart, size } = read;
    const entry = {
      method: req.method,
      path,
      query: url.search,
      authorization: req.headers.authorization ?? null,
      body: size > bodyLimits.keepBytes ? null : (body ?? null),
      bodyText: bodyText ?? null,
      multipart,
      size,
      status: 0,
    };
    log.push(entry);
    const answer = (status, payload) => {
      entry.status = status;
      res.writeHead(status, { 'content-type': 'application/json' });
      return writeJson(res, payload);
    };
    // The rest of a refused body is read and dropped, so the client reads the answer whole.
    if (read.refused)
      return answer(413, {
        message: `Request body too large: ${read.refused}`,
        code: 'PAYLOAD_TOO_LARGE',
      });

    const delay = takeSwitch(delays, path);
    if (delay) await (delay.gate ?? new Promise((r) => setTimeout(r, delay.ms)));
    if (uploadReplyDelayMs > 0 && req.method === 'POST' && UPLOADS.has(path))
      await new Promise((r) => setTimeout(r, uploadReplyDelayMs));
    const failure = takeSwitch(failures, path);
    if (failure) return answer(failure.status, failure.body ?? '');
    if (!url.pathname.startsWith(BASE_PATH + '/')) return answer(404, { message: 'Not found' });
    const route = routes[`${req.method} ${path}`];
    if (route) return answer(...route(body, req));
    for (const module of routeModules) {
      const reply = await module.handle({ method: req.method, path, url, body, multipart, req });
      if (reply) return answer(...reply);
    }
    return answer(404, { message: 'Not found', code: 'NOT_FOUND' });
  }

  const server = http.createServer((req, res) => {
    serve(req, res).catch((error) => {
      // A client that went away has nobody to answer; any other failure is the fake's own and
      // is answered as such, so that it never takes the service down.
      if (!req.complete) {
        dropped.push({ method: req.method, path: servicePath(new URL(req.url, 'http://fake')) });
        return res.destroy();
      }
      if (res.headersSent || res.destroyed) return res.destroy();
      if (!quiet) console.error('FakeTelemetryService:', error);
      res.writeHead(500, { 'content-type': 'application/json' });
      res.end(
        JSON.stringify({
          message: `FakeTelemetryService failed: ${error.message}`,
          code: 'FAKE_FAILURE',
        }),
      );
    });
  });

  const wss = new WebSocketServer({ noServer: true });
  server.on('upgrade', (req, socket, head) => {
    socket.on('error', () => socket.destroy());
    const url = new URL(req.url, 'http://fake');
    if (url.pathname !== `${BASE_PATH}/ws`) return socket.destroy();
    wss.handleUpgrade(req, socket, head, (ws) => {
      const accessToken = url.searchParams.get('token') ?? '';
      const email = accessTokens.get(accessToken);
      wsLog.push({ event: 'connect', token: accessToken, accepted: Boolean(email) });
      if (!email) return ws.close(4001, 'Token expired');
      ws.email = email;
      sockets.add(ws);
      // A socket broken by its client only closes.
      ws.on('error', () => ws.terminate());
      ws.on('message', (data) => {
        let message;
        try {
          message = JSON.parse(String(data));
        } catch {
          return;
        }
        wsLog.push({ event: 'message', message });
        if (message?.type === 'ping') ws.send(JSON.stringify({ type: 'pong' }));
      });
      ws.on('close', (code) => {
        sockets.delete(ws);
        wsLog.push({ event: 'close', code });
      });
    });
  });

  await new Promise((resolve) => server.listen(port, host, resolve));
  const actualPort = server.address().port;
  const origin = `http://${host}:${actualPort}`;
  if (!quiet) console.log(`FakeTelemetryService on ${origin}${BASE_PATH}`);

  return {
    origin,
    port: actualPort,
    baseUrl: origin + BASE_PATH,
    log,
    wsLog,
    dropped,
    options,
    accounts,
    addAccount,
    /** The next `times` requests to `path` answer `status` with `body`. */
    failNext(path, status, { times = 1, body } = {}) {
      failures.push({ path, status, body, times });
    },
    /** The next `times` requests to `path` wait `ms` before they are answered. */
    delayNext(path, ms, { times = 1 } = {}) {
      delays.push({ path, ms, times });
    },
    /** The next request to `path` is held until the answered function is called. */
    holdNext(path) {
      let release;
      const gate = new Promise((resolve) => (release = resolve));
      delays.push({ path, gate, times: 1 });
      return release;
    },
    /** Every access token issued so far is refused from now on; refresh tokens stay valid. */
    expireAccessTokens() {
      accessTokens.clear();
    },
    /** Ends every sign-in: access and refresh tokens alike are refused from now on. */
    revokeAllSessions() {
      accessTokens.clear();
      refreshTokens.clear();
    },
    /** Closes every open progress socket with `code` (4001: the token was refused). */
    closeSockets(code = 4001, reason = 'Token expired') {
      for (const ws of sockets) ws.close(code, reason);
    },
    sendProgress,
    /** Sessions, circuits, bulk data and canned replies of the session endpoints. */
    sessions: sessions.api,
    /** Stored analysis results, runs and their jobs. */
    analysis: analysis.api,
    /** Relationships, administration fields and usage of the coaching and admin endpoints. */
    coaching: coaching.api,
    openSockets: () => sockets.size,
    requests: (path) => log.filter((e) => path === undefined || e.path === path),
    /** "METHOD /path?query" of every logged request, in order. */
    requestLines: () => log.map((e) => `${e.method} ${e.path}${e.query}`),
    async close() {
      analysis.api.clear();
      for (const ws of wss.clients) ws.terminate();
      wss.close();
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

/** Accounts of a standalone run, so the desktop program can be tried by hand. */
export function seedDemoAccounts(service) {
  service.addAccount({ email: 'driver@example.test', password: 'driver-pass-1' });
  service.addAccount({
    email: 'coach@example.test',
    password: 'coach-pass-1',
    can_drive: false,
    can_coach: true,
    mfa: true,
  });
  service.addAccount({
    email: 'admin@example.test',
    password: 'admin-pass-1',
    can_coach: true,
    is_admin: true,
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const option = (name, fallback) => {
    const index = process.argv.indexOf(name);
    if (index < 0) return fallback;
    const value = Number(process.argv[index + 1]);
    if (!Number.isFinite(value) || value < 0) {
      console.error(`${name} takes a number of 0 or more`);
      process.exit(2);
    }
    return value;
  };
  const service = await startFakeService({
    port: option('--port', 0),
    quiet: false,
    uploadReplyDelayMs: option('--upload-reply-delay-ms', 0),
    analysisJobMs: option('--analysis-job-ms', 3000),
    limits: { maxBodyBytes: option('--max-body-mb', BODY_LIMITS.maxBodyBytes / 2 ** 20) * 2 ** 20 },
  });
  seedDemoAccounts(service);
  service.sessions.addCircuit({ id: 'demo-circuit', name: 'Demo Circuit', sections: [] });
  // A JSON file of {sessions: [record], bulk: {id: data}, results: {session id: [result]}}
  // for tests in another process.
  const fixtureIndex = process.argv.indexOf('--fixture');
  if (fixtureIndex > 0) {
    const { readFileSync } = await import('node:fs');
    const fixture = JSON.parse(readFileSync(process.argv[fixtureIndex + 1], 'utf8'));
    for (const record of fixture.sessions ?? []) service.sessions.addSession(record);
    for (const [id, data] of Object.entries(fixture.bulk ?? {})) service.sessions.setBulk(id, data);
    for (const [id, list] of Object.entries(fixture.results ?? {}))
      for (const fields of list) service.analysis.addResult(id, fields);
  }
  console.log(
    'Accounts: driver@example.test / driver-pass-1, coach@example.test / coach-pass-1 ' +
      `(second factor ${FAKE_TOTP_CODE}), admin@example.test / admin-pass-1`,
  );
  console.log(
    "coach@example.test's recovery codes: aaaa-bbbb-cccc, dddd-eeee-ffff (each works once)",
  );
  console.log(`Build the page against it: PACEWISE_API_BASE_URL=${service.baseUrl}`);
}
