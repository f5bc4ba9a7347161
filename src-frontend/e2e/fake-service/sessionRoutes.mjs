// FakeTelemetryService's session endpoints: circuits, the session list and records, bulk data
// (rows, resampled and aligned points, metrics), the processing stages, uploads and notes on
// findings. Sessions live in memory; a test can put sessions, circuits and bulk data in place, or
// can pin a canned reply on one endpoint ("METHOD /path" or "METHOD /path?query").
import crypto from 'node:crypto';
import { stagesOfRecord } from './recordStages.mjs';

const NOT_FOUND = [404, { message: 'Session not found', code: 'NOT_FOUND' }];

// Column arrays of the given rows, as the service answers bulk data with "format": "columnar".
function columnar(rows) {
  const keys = [...new Set(rows.flatMap((row) => Object.keys(row)))];
  return Object.fromEntries(keys.map((key) => [key, rows.map((row) => row[key] ?? null)]));
}

export function sessionRoutes({ bearerAccount, sendProgress, NOT_SIGNED_IN }) {
  const sessions = new Map(); // id -> service session record (plus owner email)
  const bulk = new Map(); // id -> {data, resampled, aligned, metrics: {type: [...]}, columnar, downsample}
  const circuits = [];
  const canned = new Map(); // 'METHOD /path[?query]' -> {status, body, times}

  function addSession(fields = {}) {
    const id = fields.id ?? crypto.randomUUID();
    const record = {
      id,
      owner_user_id: fields.owner_user_id ?? 'owner-1',
      session_name: fields.session_name ?? '',
      filename: fields.filename ?? 'session.vbo',
      uploaded_at: fields.uploaded_at ?? '2026-03-14T10:00:00Z',
      circuit_id: fields.circuit_id ?? null,
      channels: fields.channels ?? { available: ['speed', 'latitude', 'longitude'] },
      ...fields,
    };
    sessions.set(id, record);
    return record;
  }

  // The paged form of the list: records as the pages show them, with their lap counts.
  function pagedRecord(record) {
    return {
      id: record.id,
      owner_user_id: record.owner_user_id,
      name: record.session_name || record.filename?.replace(/\.vbo$/i, '') || '',
      track_name: record.track_name ?? '',
      car: record.car ?? '',
      date: record.uploaded_at,
      created_at: record.uploaded_at,
      updated_at: record.uploaded_at,
      status: record.status ?? 'ready',
      vbo_file_name: record.filename,
      has_analysis: record.has_analysis ?? false,
      ...(record.circuit_id ? { circuit_id: record.circuit_id } : {}),
      ...(record.lap_count !== undefined ? { lap_count: record.lap_count } : {}),
    };
  }

  function listSessions(query) {
    const circuit = query.get('circuit_id');
    const all = [...sessions.values()]
      .filter((s) => !circuit || s.circuit_id === circuit)
      .sort((a, b) => (a.uploaded_at < b.uploaded_at ? 1 : a.uploaded_at > b.uploaded_at ? -1 : 0));
    const limit = Number(query.get('limit') ?? all.length) || all.length;
    if (!query.has('page')) return [200, all.slice(0, limit)];
    const page = Math.max(1, Number(query.get('page')) || 1);
    const slice = all.slice((page - 1) * limit, page * limit);
    return [200, { sessions: slice.map(pagedRecord), total: all.length }];
  }

  function bulkReply(id, kind, query) {
    const data = bulk.get(id);
    if (!sessions.has(id) && !data) return NOT_FOUND;
    const rows = data?.[kind];
    if (!rows) return [404, { message: `No ${kind} data for this session`, code: 'NO_DATA' }];
    const lap = query.get('lap');
    const lapKey = kind === 'data' ? 'lap' : 'lap_count';
    const ofLap = lap === null ? rows : rows.filter((row) => String(row[lapKey]) === lap);
    // An uploaded record's rows come thinned to every n-th, so that a long session's reads stay
    // short; rows a test put in place come as they are.
    const every = data.downsample
      ? Math.max(1, Math.floor(Number(query.get('downsample'))) || 1)
      : 1;
    const kept = every > 1 ? ofLap.filter((_, i) => i % every === 0) : ofLap;
    if (query.get('flatten') === 'true' && data.columnar)
      return [200, { format: 'columnar', data: columnar(kept), count: kept.length }];
    return [200, { data: kept, count: kept.length }];
  }

  function metricsReply(id, query) {
    const data = bulk.get(id);
    if (!sessions.has(id) && !data) return NOT_FOUND;
    const type = query.get('metric_type');
    const metrics = data?.metrics ?? {};
    const list = type ? (metrics[type] ?? []) : Object.values(metrics).flat();
    return [200, { metrics: list }];
  }

  function createSession(account, fields, filename) {
    const record = addSession({
      owner_user_id: account.id,
      session_name: fields.name ?? '',
      car: fields.car ?? '',
      filename,
      uploaded_at: new Date().toISOString(),
      circuit_id: fields.circuit_id || null,
    });
    return [201, { session_id: record.id, message: 'Upload received' }];
  }

  const stage = (result) => (id) => (sessions.has(id) ? [200, result] : NOT_FOUND);

  // [method, pattern, handler({match, query, body, multipart, account})]
  const routes = [
    ['GET', /^\/telemetry\/sessions$/, ({ query }) => listSessions(query)],
    [
      'GET',
      /^\/telemetry\/sessions\/ids$/,
      ({ query }) => {
        const circuit = query.get('circuit_id');
        return [
          200,
          [...sessions.values()]
            .filter((s) => !circuit || s.circuit_id === circuit)
            .map(({ id, session_name, filename }) => ({ id, session_name, filename })),
        ];
      },
    ],
    [
      'GET',
      /^\/telemetry\/sessions\/([^/]+)$/,
      ({ id }) => (sessions.has(id) ? [200, sessions.get(id)] : NOT_FOUND),
    ],
    [
      'DELETE',
      /^\/telemetry\/sessions\/([^/]+)$/,
      ({ id }) => (sessions.delete(id) ? [200, { message: 'Session deleted' }] : NOT_FOUND),
    ],
    [
      'POST',
      /^\/telemetry\/sessions\/([^/]+)\/clone$/,
      ({ id }) => {
        const source = sessions.get(id);
        if (!source) return NOT_FOUND;
        const copy = addSession({ ...source, id: crypto.randomUUID() });
        if (bulk.has(id)) bulk.set(copy.id, bulk.get(id));
        return [200, { session_id: copy.id }];
      },
    ],
    [
      'GET',
      /^\/telemetry\/sessions\/([^/]+)\/data$/,
      ({ id, query }) => bulkReply(id, 'data', query),
    ],
    [
      'GET',
      /^\/telemetry\/sessions\/([^/]+)\/position-resampled$/,
      ({ id, query }) => bulkReply(id, 'resampled', query),
    ],
    [
      'GET',
      /^\/telemetry\/sessions\/([^/]+)\/position-resampled-aligned$/,
      ({ id, query }) => bulkReply(id, 'aligned', query),
    ],
    [
      'GET',
      /^\/telemetry\/sessions\/([^/]+)\/metrics$/,
      ({ id, query }) => metricsReply(id, query),
    ],
    [
      'POST',
      /^\/telemetry\/sessions\/([^/]+)\/process\/gg-smoothing$/,
      ({ id }) => stage({ rows_processed: 1200 })(id),
    ],
    [
      'POST',
      /^\/telemetry\/sessions\/([^/]+)\/process\/position-interpolation$/,
      ({ id }) => stage({ rows_processed: 800 })(id),
    ],
    ['POST', /^\/telemetry\/process\/alignment$/, () => [200, { total_rows: 640 }]],
    ['POST', /^\/telemetry\/sessions\/([^/]+)\/calculate$/, ({ id }) => stage({ count: 42 })(id)],
    [
      'POST',
      /^\/telemetry\/sessions\/([^/]+)\/calculate\/driver-skill$/,
      ({ id }) => stage({ total_groups: 3 })(id),
    ],
    [
      'POST',
      /^\/telemetry\/upload$/,
      ({ query, multipart, account }) => {
        const file = multipart?.files?.file;
        if (!file) return [422, { message: 'No file part in the upload', code: 'NO_FILE' }];
        const fields = { ...multipart.fields, circuit_id: query.get('circuit_id') };
        return createSession(account, fields, file.name);
      },
    ],
    [
      'POST',
      /^\/telemetry\/upload-parsed$/,
      ({ query, body, account }) => {
        if (!body || typeof body !== 'object' || !Array.isArray(body.data))
          return [422, { message: 'The parsed session has no data', code: 'NO_DATA' }];
        const fields = Object.fromEntries(query.entries());
        const reply = createSession(account, fields, body.filename ?? 'parsed.xrk');
        // The session pages show the uploaded record's own points.
        const stages = stagesOfRecord(body);
        if (stages) {
          sessions.get(reply[1].session_id).channels = { available: stages.available };
          bulk.set(reply[1].session_id, stages.bulk);
        }
        return reply;
      },
    ],
    [
      'POST',
      /^\/telemetry\/sessions\/([^/]+)\/findings\/([^/]+)\/annotations$/,
      ({ body }) => [201, { id: crypto.randomUUID(), text: body?.text ?? '' }],
    ],
  ];

  function cannedReply(method, path, search) {
    for (const key of [`${method} ${path}${search}`, `${method} ${path}`]) {
      const entry = canned.get(key);
      if (!entry) continue;
      if (entry.times !== undefined && --entry.times <= 0) canned.delete(key);
      return [entry.status, entry.body];
    }
    return undefined;
  }

  async function handle({ method, path, url, body, multipart, req }) {
    const key = `${method} ${path}`;
    const pinnedHere = canned.has(key) || canned.has(key + url.search);
    const known =
      pinnedHere ||
      path.startsWith('/circuits/') ||
      path.startsWith('/telemetry/') ||
      path.startsWith('/analysis/');
    if (!known) return undefined;
    // The circuit list is public; everything else needs a signed-in user.
    const account = bearerAccount(req);
    if (path !== '/circuits/ids' && !account) return NOT_SIGNED_IN;
    const pinned = cannedReply(method, path, url.search);
    if (pinned) return pinned;
    if (method === 'GET' && path === '/circuits/ids')
      return [200, circuits.map(({ id, name }) => ({ id, name }))];
    if (method === 'GET' && path.startsWith('/circuits/')) {
      const circuit = circuits.find((c) => c.id === decodeURIComponent(path.slice(10)));
      return circuit ? [200, circuit] : [404, { message: 'Circuit not found', code: 'NOT_FOUND' }];
    }
    for (const [routeMethod, pattern, handler] of routes) {
      const match = routeMethod === method ? pattern.exec(path) : null;
      if (!match) continue;
      const id = match[1] === undefined ? undefined : decodeURIComponent(match[1]);
      return handler({ id, match, query: url.searchParams, body, multipart, account });
    }
    return undefined;
  }

  return {
    handle,
    api: {
      records: sessions,
      addSession,
      /** Rows, points and metrics of a session; `columnar: true` answers flattened reads by column. */
      setBulk(id, data) {
        bulk.set(id, data);
      },
      bulkOf: (id) => bulk.get(id),
      addCircuit(circuit) {
        circuits.push(circuit);
        return circuit;
      },
      /** Pins the reply of one endpoint ("GET /path" or "GET /path?query"), for `times` requests
       * or until cleared. */
      reply(key, status, body, { times } = {}) {
        canned.set(key, { status, body, times });
      },
      clear() {
        sessions.clear();
        bulk.clear();
        circuits.length = 0;
        canned.clear();
      },
      sendProgress,
    },
  };
}
