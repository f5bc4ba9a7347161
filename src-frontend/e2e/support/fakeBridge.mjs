// FakeBridge: the desktop shell's command bridge for pages in plain Chromium. It speaks the
// bridge protocol (src/shell/bridge_protocol.md) from the test process: the http plugin sends
// real requests to the FakeTelemetryService, the credentials plugin keeps its entries in the
// test's memory (so they outlive a page reload, as the system store does).
import fs from 'node:fs';
import path from 'node:path';

const SERVICE_HOST = 'http://fake-service.test';

const heldBytes = (held) => (held && held.raw ? held.raw : JSON.stringify(held));

export class FakeBridge {
  constructor(service, { credentialsUnavailable = false } = {}) {
    this.service = service;
    this.credentialsUnavailable = credentialsUnavailable;
    this.credentials = new Map();
    /** While set, every HTTP request fails the way an unreachable service does. */
    this.serviceUnreachable = false;
    this.calls = [];
    this.nextRid = 1;
    this.transfers = new Map();
    this.bodies = new Map();
    /** What `is_fof_supported` answers. */
    this.fofSupported = false;
    /** Answers of the open dialog, taken in turn: a path, null (cancel) or {error}. */
    this.dialogAnswers = [];
    /** parse_fof_file by path: an ImportedSession, or {error} for the import's error text. */
    this.parsedFiles = new Map();
    /** Records kept for the page ("holdRecord"), by handle, until released. */
    this.heldRecords = new Map();
    this.nextHandle = 1;
    /** While set, a held parse waits for this promise before it answers. */
    this.parseGate = null;
    /** plugin:fs|read_file and hold_file_body by path: the file's bytes. */
    this.files = new Map();
    /** The folder whose real files plugin:fs|exists and plugin:fs|read_dir see; any other path
     * is refused, as the shell's grants refuse paths outside their scope. */
    this.fsRoot = null;
    /** What get_video_stream_port answers. */
    this.videoPort = 0;
    /** convert_avi_to_mp4: a function of the AVI's path answering the MP4's path; it throws
     * the command's error text. */
    this.convert = null;
  }

  /** Installs the bridge object in every page of the browser context. */
  async install(context) {
    await context.exposeBinding('__fakeBridgeCall', (_source, message) => this.handle(message));
    await context.addInitScript(() => {
      const call = window.__fakeBridgeCall;
      window.webkit = {
        messageHandlers: {
          pacewise: {
            async postMessage(message) {
              const answer = await call(message);
              if ('error' in answer) throw answer.error;
              return answer.value;
            },
          },
        },
      };
    });
    return this;
  }

  commands(prefix = '') {
    return this.calls.map((c) => c.cmd).filter((c) => c.startsWith(prefix));
  }

  async handle({ cmd, args }) {
    this.calls.push({ cmd, args });
    try {
      return { value: JSON.stringify((await this.run(cmd, args ?? {})) ?? null) };
    } catch (error) {
      return { error: typeof error === 'string' ? error : String(error?.message ?? error) };
    }
  }

  async run(cmd, args) {
    switch (cmd) {
      case 'plugin:http|fetch':
        return this.fetch(args.clientConfig);
      case 'plugin:http|fetch_send':
        return this.send(args.rid);
      case 'plugin:http|fetch_read_body':
        return this.readBody(args.rid);
      case 'plugin:http|fetch_cancel':
        this.transfers.get(args.rid)?.controller.abort();
        return null;
      case 'plugin:http|fetch_cancel_body':
        await this.bodies
          .get(args.rid)
          ?.cancel()
          .catch(() => undefined);
        this.bodies.delete(args.rid);
        return null;
      case 'plugin:credentials|get':
      case 'plugin:credentials|set':
      case 'plugin:credentials|delete':
        return this.credential(cmd.split('|')[1], args);
      case 'is_fof_supported':
        return this.fofSupported;
      case 'plugin:dialog|open': {
        const answer = this.dialogAnswers.shift() ?? null;
        if (answer && typeof answer === 'object') throw answer.error;
        return answer;
      }
      case 'parse_fof_file': {
        const answer = this.parsedFiles.get(args.filePath);
        if (!answer) throw `File not found: ${args.filePath}`;
        if ('error' in answer) throw answer.error;
        if (!args.holdRecord) return answer;
        if (this.parseGate) await this.parseGate;
        const handle = this.nextHandle++;
        // As the shell does: a new record takes the place of every earlier one.
        this.heldRecords.clear();
        this.heldRecords.set(handle, answer);
        return {
          handle,
          points: answer.data.length,
          filename: answer.filename,
          sample_rate: answer.sample_rate,
          duration_seconds: answer.duration_seconds,
          device_info: answer.device_info,
        };
      }
      case 'cancel_fof_import':
        return false;
      case 'release_parsed_record':
        return this.heldRecords.delete(args.handle);
      case 'hold_file_body': {
        const bytes = this.files.get(args.filePath);
        if (!bytes) throw `File not found: ${args.filePath}`;
        const handle = this.nextHandle++;
        this.heldRecords.clear();
        const raw = Buffer.concat([
          Buffer.from(args.head ?? ''),
          Buffer.from(bytes),
          Buffer.from(args.tail ?? ''),
        ]);
        this.heldRecords.set(handle, { raw });
        return { handle, fileSize: Buffer.from(bytes).length };
      }
      case 'plugin:fs|read_file': {
        const bytes = this.files.get(args.path);
        if (!bytes) throw `read_file failed for ${args.path}: No such file or directory`;
        return Buffer.from(bytes).toString('base64');
      }
      case 'get_video_stream_port':
        return this.videoPort;
      case 'plugin:fs|exists':
        return fs.existsSync(this.scoped(args.path));
      case 'plugin:fs|read_dir':
        return fs.readdirSync(this.scoped(args.path), { withFileTypes: true }).map((e) => ({
          name: e.name,
          isDirectory: e.isDirectory(),
          isFile: e.isFile(),
          isSymlink: e.isSymbolicLink(),
        }));
      case 'convert_avi_to_mp4':
        if (!this.convert) throw 'command convert_avi_to_mp4 not found';
        return this.convert(this.scoped(args.aviPath));
      default:
        throw `command ${cmd} not found`;
    }
  }

  scoped(target) {
    const resolved = path.resolve(String(target));
    if (!this.fsRoot || !resolved.startsWith(path.resolve(this.fsRoot) + path.sep))
      throw `forbidden path: ${target}, maybe it is not allowed on the scope for allow: []`;
    return resolved;
  }

  credential(op, { key, value }) {
    if (this.credentialsUnavailable)
      throw 'credential store unavailable: no Secret Service in this test';
    if (op === 'get') return this.credentials.get(key) ?? null;
    if (op === 'set') this.credentials.set(key, value);
    else this.credentials.delete(key);
    return null;
  }

  fetch({ method, url, headers, data, heldBody }) {
    if (!/^https?:\/\//.test(url)) throw `url not allowed on the configured scope: ${url}`;
    if (this.serviceUnreachable) throw `request to ${url} failed: Couldn't connect to server`;
    const target = url.startsWith(SERVICE_HOST)
      ? this.service.origin + url.slice(SERVICE_HOST.length)
      : url;
    const rid = this.nextRid++;
    const controller = new AbortController();
    const response = fetch(target, {
      method,
      headers,
      // A held record goes out as the page would have sent it, a held file as it lies.
      body:
        heldBody !== undefined
          ? heldBytes(this.heldRecords.get(heldBody))
          : data
            ? Buffer.from(data, 'base64')
            : undefined,
      signal: controller.signal,
    });
    response.catch(() => undefined);
    this.transfers.set(rid, { response, controller });
    return rid;
  }

  async send(rid) {
    const transfer = this.transfers.get(rid);
    if (!transfer) throw 'unknown request';
    let response;
    try {
      response = await transfer.response;
    } catch (error) {
      throw transfer.controller.signal.aborted
        ? 'Request cancelled'
        : `error sending request: ${error.cause?.message ?? error.message}`;
    } finally {
      this.transfers.delete(rid);
    }
    const bodyRid = this.nextRid++;
    this.bodies.set(bodyRid, response.body ? response.body.getReader() : null);
    return {
      status: response.status,
      statusText: response.statusText,
      url: response.url,
      headers: [...response.headers],
      rid: bodyRid,
    };
  }

  async readBody(rid) {
    const reader = this.bodies.get(rid);
    if (reader === undefined) throw 'unknown body';
    const chunk = reader ? await reader.read() : { done: true };
    if (chunk.done) {
      this.bodies.delete(rid);
      return { data: '', done: true };
    }
    return { data: Buffer.from(chunk.value).toString('base64'), done: false };
  }
}

/** The page's base address in the test bundle; the browser maps its host to the fake service. */
export const TEST_API_BASE_URL = `${SERVICE_HOST}/telemetry`;

export function hostRulesFor(service) {
  return `--host-resolver-rules=MAP fake-service.test:80 127.0.0.1:${service.port}, MAP * ~NOTFOUND, EXCLUDE 127.0.0.1`;
}
