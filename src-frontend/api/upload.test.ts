// The platform's own File, which the multipart encoder reads as a web view does.
import { File as PlatformFile } from 'node:buffer';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { circuitsApi } from './circuitsApi';
import { sessionsApi } from './sessionsApi';
import { startServiceWorld, type ServiceWorld } from './testing/serviceWorld';
import type { ImportedSession, ProcessingOptions } from './upload';

let world: ServiceWorld;
beforeAll(async () => {
  world = await startServiceWorld();
});
afterAll(() => world.close());
beforeEach(() => {
  world.service.sessions.clear();
  world.clearLog();
});

const vboFile = () =>
  new PlatformFile(['File created on 14/03/2026\n[data]\n1 2 3\n'], 'run 1.vbo', {
    type: 'application/octet-stream',
  }) as unknown as Blob;

const record: ImportedSession = {
  filename: 'run.xrk',
  sample_rate: 10.0,
  duration_seconds: null,
  start_time: '2026-03-14T10:00:00Z',
  channels: { speed: 'GPS Speed' },
  device_info: { device: 'Logger X', format: 'xrk', source_file: '/data/run.xrk' },
  g_force_source: 'sensor',
  data: [
    { timestamp: 0, speed: 10.5 },
    { timestamp: 0.1, speed: 11 },
  ],
};

describe('upload (multipart)', () => {
  it('with nothing set: no query; file, name, car and date parts, the empty ones too', async () => {
    const reply = await sessionsApi.upload(vboFile(), { name: 'Quali 1', car: '', date: '' });
    expect(world.lines()).toEqual(['POST /telemetry/upload']);
    const { multipart } = world.service.log[0];
    expect(multipart?.order).toEqual(['file', 'name', 'car', 'date']);
    expect(multipart?.fields).toEqual({ name: 'Quali 1', car: '', date: '' });
    expect(multipart?.files.file).toMatchObject({
      name: 'run 1.vbo',
      text: 'File created on 14/03/2026\n[data]\n1 2 3\n',
    });
    expect(world.service.sessions.records.get(reply.session_id)?.session_name).toBe('Quali 1');
  });

  it('the circuit and the options go into the query in their order, never into the form', async () => {
    const options: ProcessingOptions = {
      brake_channel: '',
      throttle_channel: 'throttle pct',
      reference_lap: 0,
      reference_session_id: 'ref-1',
      station_resolution: 0.5,
      smoothing_context: 'lap_comparison',
      process_position: false,
      process_smoothing: true,
    };
    await sessionsApi.upload(
      vboFile(),
      { name: 'n', car: 'MX-5', date: '2026-03-14', circuit_id: 'C 1' },
      options,
    );
    expect(world.lines()).toEqual([
      'POST /telemetry/upload?circuit_id=C+1&process_smoothing=true&smoothing_context=lap_comparison&station_resolution=0.5&reference_session_id=ref-1&reference_lap=0&throttle_channel=throttle+pct',
    ]);
    expect(Object.keys(world.service.log[0].multipart?.fields ?? {})).toEqual([
      'name',
      'car',
      'date',
    ]);
  });

  it("a service refusal reaches the caller with the service's message", async () => {
    world.service.failNext('/telemetry/upload', 413, { body: { message: 'File too large' } });
    await expect(sessionsApi.upload(vboFile(), { name: '', car: '', date: '' })).rejects.toEqual({
      message: 'File too large',
      status: 413,
    });
  });
});

describe('uploadParsed (JSON)', () => {
  it('sends the record whole as the body; name, car and date after the options in the query', async () => {
    const sent = structuredClone(record);
    const reply = await sessionsApi.uploadParsed(
      sent,
      { name: 'Race 2', car: '', date: '2026-03-14', circuit_id: '' },
      { process_smoothing: true, process_position: true, smoothing_context: 'driving_style' },
    );
    expect(world.lines()).toEqual([
      'POST /telemetry/upload-parsed?process_smoothing=true&process_position=true&smoothing_context=driving_style&name=Race+2&date=2026-03-14',
    ]);
    const [entry] = world.service.log;
    expect(entry.bodyText).toBe(JSON.stringify(record));
    expect(entry.body).toEqual(record);
    expect(sent).toEqual(record);
    expect(reply.session_id).toEqual(expect.any(String));
  });

  it('with no options and empty fields: no query at all', async () => {
    await sessionsApi.uploadParsed(record, { name: '', car: '', date: '' });
    expect(world.lines()).toEqual(['POST /telemetry/upload-parsed']);
  });
});

describe('both uploads', () => {
  const fields = { name: '', car: '', date: '' };
  const sends = [
    ['multipart', () => sessionsApi.upload(vboFile(), fields), '/telemetry/upload'],
    ['parsed', () => sessionsApi.uploadParsed(record, fields), '/telemetry/upload-parsed'],
  ] as const;

  it.each(sends)(
    '%s: the shell waits for the answer as long as the upload time limit',
    async (_, send) => {
      world.shell.calls.length = 0;
      await send();
      await circuitsApi.listIds();
      const configs = world.shell.calls
        .filter((c) => c.cmd === 'plugin:http|fetch')
        .map((c) => c.args.clientConfig as Record<string, unknown>);
      expect(configs.map((c) => c.replyTimeout)).toEqual([600_000, undefined]);
    },
  );

  it.each(sends)(
    '%s: an answer that names no session, or is no JSON, is a failure',
    async (_, send, path) => {
      world.service.failNext(path, 201, { body: { message: 'Upload received' } });
      await expect(send()).rejects.toMatchObject({
        name: 'UploadReplyError',
        message: "the service's answer names no session",
      });
      world.service.failNext(path, 200, { body: '<html>proxy</html>' });
      // fails as it is: the page then reads "Upload failed"
      await expect(send()).rejects.toBeInstanceOf(SyntaxError);
    },
  );
});

describe('circuitsApi', () => {
  it('the list goes without credentials even when signed in; one circuit with them', async () => {
    world.service.sessions.addCircuit({ id: 'C/1', name: 'Circuit One', sections: [] });
    expect(await circuitsApi.listIds()).toEqual([{ id: 'C/1', name: 'Circuit One' }]);
    expect(await circuitsApi.get('C/1')).toMatchObject({ name: 'Circuit One' });
    expect(world.service.log.map((e) => [e.path, e.authorization === null])).toEqual([
      ['/circuits/ids', true],
      ['/circuits/C%2F1', false],
    ]);
  });
});
