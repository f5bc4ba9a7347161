// FakeTelemetryService itself, as the README starts it (its own process) and in-process with
// small limits: long bodies taken as they stream, clients that go away, bodies it refuses, and
// analysis jobs that end with findings read off the laps.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import http from 'node:http';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { WebSocket } from 'ws';
import { IncrementalJson, IncrementalMultipart, writeJson } from './fake-service/bodyReader.mjs';
import { seedDemoAccounts, startFakeService } from './fake-service/server.mjs';
import { waitFor } from './support/harness.mjs';

const SERVER = fileURLToPath(new URL('./fake-service/server.mjs', import.meta.url));
const DRIVER = { email: 'driver@example.test', password: 'driver-pass-1' };
const MiB = 1024 * 1024;
// Past the longest string the engine makes (2^29 - 24 characters).
const LONGER_THAN_A_STRING = 2 ** 29 + 16 * MiB;

/** `node server.mjs --port 0 ...args` with its base address, ended at `stop()`. */
async function startProcess(args = []) {
  const child = spawn(process.execPath, [SERVER, '--port', '0', ...args], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const lines = createInterface({ input: child.stdout });
  const first = await new Promise((resolve, reject) => {
    lines.once('line', resolve);
    child.once('exit', (code) => reject(new Error(`the fake service exited (${code})`)));
  });
  const baseUrl = first.replace(/^FakeTelemetryService on /, '');
  return {
    baseUrl,
    origin: baseUrl.replace(/\/telemetry$/, ''),
    alive: () => child.exitCode === null && child.signalCode === null,
    async stop() {
      lines.close();
      if (child.exitCode !== null) return;
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill();
      await exited;
    },
  };
}

/** One request; `body` is a Buffer, a text or an (async) iterable of Buffers written as they
 * come, with the socket's back-pressure. Answers {status, body (parsed when JSON)}. */
function request(url, { method = 'GET', headers = {}, body, token } = {}) {
  return new Promise((resolve, reject) => {
    const allHeaders = { ...headers };
    if (token) allHeaders.authorization = `Bearer ${token}`;
    const req = http.request(url, { method, headers: allHeaders }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        let parsed = text;
        try {
          parsed = JSON.parse(text);
        } catch {
          // not JSON: the text as it is
        }
        resolve({ status: res.statusCode, body: parsed, answeredAt: Date.now(), sentAt });
      });
    });
    let sentAt = 0;
    req.on('error', reject);
    req.on('finish', () => (sentAt = Date.now()));
    if (body === undefined || typeof body === 'string' || Buffer.isBuffer(body))
      return req.end(body);
    (async () => {
      for await (const chunk of body) {
        if (!req.write(chunk)) await new Promise((r) => req.once('drain', r));
      }
      req.end();
    })().catch((error) => req.destroy(error));
  });
}

async function signIn(baseUrl) {
  const reply = await request(`${baseUrl}/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(DRIVER),
  });
  assert.equal(reply.status, 200);
  return reply.body.access_token;
}

// A logger record of 24 channels at 20 Hz driving north at 25 m/s, as the import writes it,
// produced point by point until it is longer than `bytes`; `counted` learns its point count.
// The 20 channels beside time, position and speed repeat every 977 points.
const channelTexts = Array.from({ length: 977 }, (_, m) =>
  Array.from({ length: 20 }, (_, c) => `"logger_channel_${c}_value":${(m * 1000 + c) / 1000}`).join(
    ',',
  ),
);
async function* longRecord(bytes, counted) {
  const head =
    '{"filename":"Long day.xrk","sample_rate":20,"device_info":{"device":"Logger X"},"data":[';
  yield Buffer.from(head);
  let sent = head.length;
  let n = 0;
  while (sent < bytes) {
    let text = '';
    for (let k = 0; k < 2000; k++, n++) {
      const position = `"latitude":${45 + (n * 1.25) / 111195},"longitude":9.000001,"speed":25`;
      text += `${n > 0 ? ',' : ''}{"timestamp":${n / 20},${position},${channelTexts[n % 977]}}`;
    }
    sent += text.length;
    yield Buffer.from(text);
  }
  counted.points = n;
  yield Buffer.from(']}');
  counted.bytes = sent + 2;
}

// A multipart upload whose file part is `bytes` long, made as it is sent.
async function* longForm(boundary, bytes) {
  yield Buffer.from(
    `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="long.vbo"\r\n` +
      'Content-Type: application/octet-stream\r\n\r\n',
  );
  const block = Buffer.alloc(4 * MiB, 'sats time lat long velocity\r\n');
  for (let left = bytes; left > 0; left -= block.length)
    yield block.subarray(0, Math.min(left, block.length));
  yield Buffer.from(
    `\r\n--${boundary}\r\nContent-Disposition: form-data; name="name"\r\n\r\nLong run\r\n--${boundary}--\r\n`,
  );
}

describe('bodies read in pieces', () => {
  // Fed in chunks of every length from one byte to the whole text.
  function everyCut(text, make) {
    const bytes = Buffer.from(text);
    const values = [];
    for (let cut = 1; cut <= bytes.length; cut++) {
      const reader = make();
      for (let i = 0; i < bytes.length; i += cut) reader.push(bytes.subarray(i, i + cut));
      values.push(reader.end());
    }
    return values;
  }

  test('a JSON text gives what JSON.parse gives, however it is cut; broken ones fail alike', () => {
    const texts = [
      '{"filename":"Run ü.xrk","data":[{"timestamp":0,"speed":1.5},{"s":"a\\"}b]"}],"n":null,"e":[]}',
      ' [ 1 , "x\\\\" , {"a":"€😀"}, [ [2] ] , null ] ',
      '-1.5e3',
      '{"__proto__":{"x":1},"a":[{"__proto__":2}]}',
      '{}',
    ];
    for (const text of texts)
      for (const value of everyCut(text, () => new IncrementalJson()))
        assert.deepStrictEqual(value, JSON.parse(text), text);
    for (const text of ['{"a":1,}', '[1,]', '{"a" 1}', '[1 2]', '{"a":[1}', '{"a":1}x', '{a:1}']) {
      assert.throws(() => JSON.parse(text));
      assert.throws(() => everyCut(text, () => new IncrementalJson()), SyntaxError, text);
    }
  });

  test('a multipart body gives its fields and files, however it is cut', () => {
    const body =
      'preamble\r\n--q b\r\nContent-Disposition: form-data; name="file"; filename="a \\"x\\".vbo"\r\n' +
      '\r\nsats\r\n--q\r\n\r\n--q b\r\nContent-Disposition: form-data; name="name"\r\n\r\nQuali 1\r\n--q b--\r\nend';
    const type = 'multipart/form-data; boundary="q b"';
    for (const form of everyCut(body, () => new IncrementalMultipart(type)))
      assert.deepEqual(form, {
        fields: { name: 'Quali 1' },
        files: {
          file: { name: 'a "x".vbo', size: 11, type: 'text/plain', text: 'sats\r\n--q\r\n' },
        },
        order: ['file', 'name'],
      });
    assert.throws(
      () => everyCut(body.slice(0, 150), () => new IncrementalMultipart(type)),
      SyntaxError,
    );
  });
});

describe('the fake service as the README starts it', () => {
  const REPLY_DELAY_MS = 2000;
  let service;
  let token;
  before(async () => {
    service = await startProcess(['--upload-reply-delay-ms', String(REPLY_DELAY_MS)]);
    token = await signIn(service.baseUrl);
  });
  after(() => service.stop());

  const profile = () => request(`${service.baseUrl}/auth/profile`, { token });
  const log = async () => (await request(`${service.origin}/__fake/log`)).body;

  test('a record longer than a string is taken as it streams, and the service answers after', async () => {
    const counted = {};
    const reply = await request(`${service.baseUrl}/telemetry/upload-parsed?name=Long+day`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: longRecord(LONGER_THAN_A_STRING, counted),
      token,
    });
    assert.equal(reply.status, 201, JSON.stringify(reply.body));
    assert.ok(counted.bytes > 2 ** 29, counted.bytes);
    // --upload-reply-delay-ms: the answer comes no sooner than that after the body's end
    assert.ok(
      reply.answeredAt - reply.sentAt >= REPLY_DELAY_MS - 5,
      reply.answeredAt - reply.sentAt,
    );
    const id = reply.body.session_id;
    const session = `${service.baseUrl}/telemetry/sessions/${id}`;

    const rows = await request(`${session}/data?downsample=1000&flatten=true`, { token });
    assert.equal(rows.status, 200);
    assert.equal(rows.body.count, Math.ceil(counted.points / 1000));
    assert.deepEqual(
      [
        rows.body.data[1].timestamp,
        rows.body.data[1].lap,
        rows.body.data[1].logger_channel_19_value,
      ],
      [50, 1, 23.019],
    );
    const metrics = await request(`${session}/metrics?metric_type=timing`, { token });
    assert.equal(metrics.body.metrics[0].value.total_time, (counted.points - 1) / 20);
    const points = await request(`${session}/position-resampled`, { token });
    assert.ok(points.body.count > 3000 && points.body.count <= 4001, points.body.count);
    assert.equal((await profile()).status, 200);

    // The log names the body by its length only.
    const entry = (await log()).log.find((e) => e.path === '/telemetry/upload-parsed');
    assert.deepEqual([entry.size, entry.body, entry.bodyText], [counted.bytes, null, null]);
  });

  test('a file part longer than a string is counted, not kept', async () => {
    const boundary = 'fake-service-test-boundary';
    const bytes = LONGER_THAN_A_STRING;
    const reply = await request(`${service.baseUrl}/telemetry/upload`, {
      method: 'POST',
      headers: { 'content-type': `multipart/form-data; boundary=${boundary}` },
      body: longForm(boundary, bytes),
      token,
    });
    assert.equal(reply.status, 201, JSON.stringify(reply.body));
    const entry = (await log()).log.findLast((e) => e.path === '/telemetry/upload');
    assert.deepEqual(entry.multipart.files.file, {
      name: 'long.vbo',
      size: bytes,
      type: 'application/octet-stream',
      text: null,
    });
    assert.deepEqual(
      [entry.multipart.fields, entry.multipart.order],
      [{ name: 'Long run' }, ['file', 'name']],
    );
    assert.equal((await profile()).status, 200);
  });

  test('uploads cancelled while sent or while their answer is awaited leave it answering', async () => {
    const droppedBefore = (await log()).dropped.length;
    // Sends `first` and then goes away: at once, or once the service holds the whole body.
    const cancel = (path, headers, first, whole) =>
      new Promise((resolve) => {
        const req = http.request(`${service.baseUrl}${path}`, {
          method: 'POST',
          headers: { ...headers, authorization: `Bearer ${token}` },
        });
        req.on('error', () => resolve());
        req.on('close', () => resolve());
        req.on('response', () => resolve('answered'));
        if (!whole) return req.write(first, () => req.destroy());
        req.end(first, async () => {
          await waitFor(async () => (await log()).log.some((e) => e.query === '?name=left'));
          req.destroy();
        });
      });
    const json = { 'content-type': 'application/json' };
    // part of a record of a declared 100 MiB, and of one sent as it goes (chunked)
    const declared = { ...json, 'content-length': 100 * MiB };
    await cancel('/telemetry/upload-parsed', declared, '{"data":[{"timestamp":0},', false);
    await cancel('/telemetry/upload-parsed', json, '{"data":[{"timestamp":0}', false);
    // a form cut inside its file part
    await cancel(
      '/telemetry/upload',
      { 'content-type': 'multipart/form-data; boundary=b' },
      '--b\r\nContent-Disposition: form-data; name="file"; filename="x.vbo"\r\n\r\nsats',
      false,
    );
    await waitFor(async () => (await log()).dropped.length === droppedBefore + 3);
    assert.deepEqual(
      (await log()).dropped
        .slice(droppedBefore)
        .map((d) => `${d.method} ${d.path}`)
        .sort(),
      ['POST /telemetry/upload', 'POST /telemetry/upload-parsed', 'POST /telemetry/upload-parsed'],
    );
    // a whole record whose client leaves during the service's delay before its answer
    const body = '{"data":[{"timestamp":0}]}';
    assert.equal(await cancel('/telemetry/upload-parsed?name=left', json, body, true), undefined);
    await waitFor(async () =>
      (await log()).log.some((e) => e.query === '?name=left' && e.status === 201),
    );

    assert.ok(service.alive());
    assert.equal((await profile()).status, 200);
    const whole = await request(`${service.baseUrl}/telemetry/upload-parsed`, {
      method: 'POST',
      headers: json,
      body: '{"data":[{"timestamp":0,"speed":3}]}',
      token,
    });
    assert.equal(whole.status, 201);
  });

  test('a progress socket broken by its client leaves it answering', async () => {
    const ws = new WebSocket(`${service.baseUrl.replace(/^http/, 'ws')}/ws?token=${token}`);
    await new Promise((resolve, reject) => ws.once('open', resolve).once('error', reject));
    // a frame no WebSocket may send: reserved bits set, unmasked
    ws._socket.write(Buffer.from([0xf1, 0x01, 0x41]));
    await new Promise((resolve) => ws.once('close', resolve));
    assert.ok(service.alive());
    assert.equal((await profile()).status, 200);
  });
});

describe('bodies the fake service cannot take', () => {
  let service;
  let token;
  before(async () => {
    service = await startFakeService({
      limits: { maxBodyBytes: 1 * MiB, maxValueBytes: 64 * 1024, keepBytes: 16 * 1024 },
    });
    seedDemoAccounts(service);
    token = await signIn(service.baseUrl);
  });
  after(() => service.close());

  async function* chunked(text, times) {
    for (let i = 0; i < times; i++) yield Buffer.from(text);
  }
  const json = { 'content-type': 'application/json' };
  const form = { 'content-type': 'multipart/form-data; boundary=b' };
  const point = (i) => `{"timestamp":${i},"speed":12.5}`;

  test('are answered 413 with the reason; the rest is taken', async () => {
    const bigPoints = Array.from({ length: 40000 }, (_, i) => point(i)).join(',');
    const cases = [
      [
        'a declared length over the limit',
        json,
        `{"data":[${bigPoints}]}`,
        'the body is longer than 1 MiB',
      ],
      [
        'a streamed body over the limit',
        json,
        chunked(' '.repeat(64 * 1024), 20),
        'the body is longer than 1 MiB',
      ],
      [
        'one value over its limit',
        json,
        `{"filename":"${'x'.repeat(70000)}","data":[]}`,
        'one value of the JSON body is longer than 0.1 MiB',
      ],
      [
        'a long text that is no JSON',
        json,
        `{"data":[${'1 '.repeat(20000)}]}`,
        'the body is no JSON and longer than 0 MiB',
      ],
      [
        'a form field over its limit',
        form,
        `--b\r\nContent-Disposition: form-data; name="name"\r\n\r\n${'n'.repeat(70000)}\r\n--b--\r\n`,
        'the form field "name" is longer than 0.1 MiB',
      ],
    ];
    for (const [name, headers, body, reason] of cases) {
      const reply = await request(`${service.baseUrl}/telemetry/upload-parsed`, {
        method: 'POST',
        headers,
        body,
        token,
      });
      assert.deepEqual(
        [reply.status, reply.body],
        [413, { message: `Request body too large: ${reason}`, code: 'PAYLOAD_TOO_LARGE' }],
        name,
      );
    }
    // under the limits: a record longer than the log keeps, a file part likewise, a short text
    const points = Array.from({ length: 2000 }, (_, i) => point(i)).join(',');
    const record = await request(`${service.baseUrl}/telemetry/upload-parsed`, {
      method: 'POST',
      headers: json,
      body: `{"data":[${points}]}`,
      token,
    });
    assert.equal(record.status, 201);
    const file = 'sats time\r\n'.repeat(4000);
    const vbo = await request(`${service.baseUrl}/telemetry/upload`, {
      method: 'POST',
      headers: form,
      body: `--b\r\nContent-Disposition: form-data; name="file"; filename="q.vbo"\r\n\r\n${file}\r\n--b--\r\n`,
      token,
    });
    assert.equal(vbo.status, 201);
    assert.deepEqual(service.requests('/telemetry/upload').at(-1).multipart.files.file, {
      name: 'q.vbo',
      size: file.length,
      type: 'text/plain',
      text: null,
    });
    const login = service.requests('/auth/login').at(-1);
    assert.deepEqual([login.body, login.bodyText], [DRIVER, JSON.stringify(DRIVER)]);
    assert.equal((await request(`${service.baseUrl}/auth/profile`, { token })).status, 200);
  });
});

describe('analysis jobs of the fake service', () => {
  let service;
  let token;
  before(async () => {
    service = await startFakeService({ analysisJobMs: 100 });
    seedDemoAccounts(service);
    token = await signIn(service.baseUrl);
  });
  after(() => service.close());

  // Two laps of 1000 m: lap 2 is 1.5 s slower, slowest at 400 m (lap 1) and 600 m (lap 2).
  function seedTwoLaps() {
    const { id } = service.sessions.addSession({ session_name: 'Two laps' });
    const resampled = [1, 2].flatMap((lap) =>
      Array.from({ length: 101 }, (_, i) => ({
        lap_count: lap,
        station_s: i * 10,
        speed: 20 + Math.abs(i - (lap === 1 ? 40 : 60)) / 5,
      })),
    );
    const timing = [
      { scope_id: 'L1', value: { scope: 'lap', lap_count: 1, total_time: 61.25 } },
      { scope_id: 'L2', value: { scope: 'lap', lap_count: 2, total_time: 62.75 } },
    ];
    service.sessions.setBulk(id, { resampled, aligned: resampled, metrics: { timing } });
    return id;
  }

  const trigger = (id, options) =>
    request(`${service.baseUrl}/analysis/trigger`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({
        session_id: id,
        analysis_type: 'full',
        ...(options ? { options } : {}),
      }),
      token,
    });

  test('ends with findings read off the laps, reported over the progress socket', async () => {
    const id = seedTwoLaps();
    const ws = new WebSocket(`${service.baseUrl.replace(/^http/, 'ws')}/ws?token=${token}`);
    const messages = [];
    ws.on('message', (data) => messages.push(JSON.parse(String(data))));
    await new Promise((resolve) => ws.once('open', resolve));

    const started = await trigger(id);
    assert.deepEqual(started.body, { job_id: 'job-1', status: 'queued' });
    let status;
    await waitFor(async () => {
      status = (await request(`${service.baseUrl}/analysis/status/job-1`, { token })).body;
      return status.status !== 'running';
    });
    assert.equal(status.status, 'completed');
    assert.deepEqual(
      status.findings.map((f) => [f.id, f.severity, f.title]),
      [
        ['lap-2-gap', 'warning', 'Lap 2 is 1.500 s slower than lap 1'],
        ['lap-1-slowest', 'suggestion', 'Slowest point of lap 1: 72 km/h'],
        ['lap-1-top-speed', 'info', 'Top speed of lap 1: 115.2 km/h'],
        ['lap-2-slowest', 'suggestion', 'Slowest point of lap 2: 72 km/h'],
        ['lap-2-top-speed', 'info', 'Top speed of lap 2: 115.2 km/h'],
      ],
    );
    const [gap, slowest] = status.findings;
    assert.deepEqual(gap.quantified_gain, {
      estimated_gain_s: 1.5,
      confidence: 0.5,
      basis: 'lap 1, the best lap analysed',
    });
    assert.equal(gap.description, 'Lap 2 took 1:02.750 against 1:01.250 on lap 1.');
    assert.deepEqual(slowest.data_references, [
      { channel: 'speed', start_distance: 350, end_distance: 450 },
    ]);
    assert.deepEqual(
      [
        status.session_id,
        status.total_potential_gain_s,
        status.best_lap_time_s,
        status.avg_lap_time_s,
        status.laps_analysed,
      ],
      [id, 1.5, 61.25, 62, [1, 2]],
    );

    await waitFor(() => messages.some((m) => m.event === 'analysis:complete'));
    assert.deepEqual(
      messages.map((m) => [m.event, m.session_id, m.data.job_id]),
      ['queued', 'started', 'complete'].map((phase) => [`analysis:${phase}`, id, 'job-1']),
    );
    const stored = await request(
      `${service.baseUrl}/analysis/results/${messages.at(-1).data.result_id}`,
      {
        token,
      },
    );
    assert.deepEqual(stored.body.findings, status.findings);
    ws.close();
  });

  test('focus laps and the most recommendations are kept to; a session without laps finds nothing', async () => {
    const id = seedTwoLaps();
    const { job_id: focused } = (await trigger(id, { focus_laps: [2], max_recommendations: 1 }))
      .body;
    const { id: empty } = service.sessions.addSession({ session_name: 'Nothing' });
    const { job_id: nothing } = (await trigger(empty)).body;
    const done = async (job) => {
      let reply;
      await waitFor(async () => {
        reply = (await request(`${service.baseUrl}/analysis/status/${job}`, { token })).body;
        return reply.status === 'completed';
      });
      return reply;
    };
    const one = await done(focused);
    assert.deepEqual(
      [one.findings.map((f) => f.title), one.laps_analysed, one.max_recommendations],
      [['Lap 2: 1:02.750'], [2], 1],
    );
    const none = await done(nothing);
    assert.deepEqual(
      [none.findings, none.executive_summary],
      [[], 'FakeTelemetryService found no laps to analyse in this session.'],
    );
  });
});

describe('long replies of the fake service', () => {
  test('a reader slower than the reply leaves no listener behind at each wait', async () => {
    // A long session's rows, about 20 MiB of JSON: the reply waits for the reader many times.
    const rows = Array.from({ length: 300000 }, (_, i) => ({
      timestamp: i / 100,
      speed: 20.5,
      lap: 1,
    }));
    let added = 0;
    let finished = false;
    const server = http.createServer(async (req, res) => {
      const before = res.listenerCount('close');
      const once = res.once.bind(res);
      res.once = (name, listener) => {
        once(name, listener);
        added = Math.max(added, res.listenerCount('close') - before);
        return res;
      };
      await writeJson(res, { data: rows });
      finished = true;
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const text = await new Promise((resolve, reject) => {
        http.get(`http://127.0.0.1:${server.address().port}/`, (reply) => {
          const pieces = [];
          reply.on('data', (piece) => {
            pieces.push(piece);
            reply.pause();
            setTimeout(() => reply.resume(), 1);
          });
          reply.on('end', () => resolve(Buffer.concat(pieces).toString()));
          reply.on('error', reject);
        });
      });
      assert.equal(JSON.parse(text).data.length, rows.length);
      assert.ok(finished);
      assert.equal(added, 1);
    } finally {
      await new Promise((resolve) => server.close(resolve));
    }
  });
});
