// A stand-in for the desktop shell's command bridge in unit tests: it speaks the bridge
// protocol of the http and credentials plugins, and hands every HTTP request to a handler that
// plays the remote service.
import { base64ToBytes, bytesToBase64 } from '../base64';

export interface FakeRequest {
  method: string;
  url: string;
  path: string;
  headers: Record<string, string>;
  body: Uint8Array | null;
  text(): string;
  json(): any;
}

export interface FakeReply {
  status: number;
  headers?: Record<string, string>;
  /** The body, sent in one chunk, or in the given chunks. */
  body?: string;
  chunks?: string[];
  /** The body read never answers (until cancelled). */
  hangBody?: boolean;
}

/** Answer of the handler: a reply, or a text the shell rejects the request with (no reply). */
export type FakeOutcome = FakeReply | { networkError: string };

type Handler = (request: FakeRequest) => FakeOutcome | Promise<FakeOutcome>;

interface Transfer {
  request: FakeRequest;
  outcome: Promise<FakeOutcome>;
  cancel: (reason: string) => void;
}

interface BodyState {
  chunks: Uint8Array[];
  hang: boolean;
  cancel: ((reason: string) => void) | null;
  cancelled: boolean;
}

export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export function json(
  status: number,
  body: unknown,
  headers: Record<string, string> = {},
): FakeReply {
  return {
    status,
    body: JSON.stringify(body),
    headers: { 'content-type': 'application/json', ...headers },
  };
}

export class FakeShell {
  readonly requests: FakeRequest[] = [];
  readonly calls: Array<{ cmd: string; args: any }> = [];
  readonly credentials = new Map<string, string>();
  credentialsUnavailable = false;
  handler: Handler = () => ({ status: 404 });

  private nextRid = 1;
  private transfers = new Map<number, Transfer>();
  private bodies = new Map<number, BodyState>();

  install(): this {
    // Outside a DOM test environment the page's `window` is the global object itself.
    if (typeof window === 'undefined') (globalThis as any).window = globalThis;
    (window as any).webkit = {
      messageHandlers: { pacewise: { postMessage: (m: any) => this.post(m) } },
    };
    return this;
  }

  uninstall(): void {
    delete (window as any).webkit;
  }

  commands(prefix = ''): string[] {
    return this.calls.map((c) => c.cmd).filter((c) => c.startsWith(prefix));
  }

  private async post(message: { cmd: string; args: any }): Promise<string> {
    this.calls.push(message);
    const result = await this.run(message.cmd, message.args ?? {});
    return JSON.stringify(result ?? null);
  }

  private async run(cmd: string, args: any): Promise<unknown> {
    switch (cmd) {
      case 'plugin:http|fetch':
        return this.startFetch(args.clientConfig);
      case 'plugin:http|fetch_send':
        return this.send(args.rid);
      case 'plugin:http|fetch_read_body':
        return this.readBody(args.rid);
      case 'plugin:http|fetch_cancel':
        this.transfers.get(args.rid)?.cancel('Request cancelled');
        return null;
      case 'plugin:http|fetch_cancel_body': {
        const body = this.bodies.get(args.rid);
        if (body) {
          body.cancelled = true;
          body.cancel?.('Request cancelled');
        }
        return null;
      }
      case 'plugin:credentials|get':
        this.checkStore();
        return this.credentials.get(args.key) ?? null;
      case 'plugin:credentials|set':
        this.checkStore();
        this.credentials.set(args.key, args.value);
        return null;
      case 'plugin:credentials|delete':
        this.checkStore();
        this.credentials.delete(args.key);
        return null;
      default:
        throw `command ${cmd} not found`;
    }
  }

  private checkStore(): void {
    if (this.credentialsUnavailable) throw 'credential store unavailable: no Secret Service';
  }

  private startFetch(config: any): number {
    const rid = this.nextRid++;
    const body = config.data ? base64ToBytes(config.data) : null;
    const headers: Record<string, string> = {};
    for (const [name, value] of config.headers as Array<[string, string]>)
      headers[name.toLowerCase()] = value;
    const url = new URL(config.url);
    const request: FakeRequest = {
      method: config.method,
      url: config.url,
      path: url.pathname + url.search,
      headers,
      body,
      text: () => (body ? new TextDecoder().decode(body) : ''),
      json: () => JSON.parse(request.text()),
    };
    this.requests.push(request);
    const cancelled = deferred<FakeOutcome>();
    const outcome = Promise.race([
      Promise.resolve().then(() => this.handler(request)),
      cancelled.promise,
    ]);
    this.transfers.set(rid, {
      request,
      outcome,
      cancel: (reason) => cancelled.resolve({ networkError: reason }),
    });
    return rid;
  }

  private async send(rid: number): Promise<unknown> {
    const transfer = this.transfers.get(rid);
    if (!transfer) throw 'unknown request';
    const outcome = await transfer.outcome;
    this.transfers.delete(rid);
    if ('networkError' in outcome) throw outcome.networkError;
    const bodyRid = this.nextRid++;
    const encoder = new TextEncoder();
    const chunks = (outcome.chunks ?? (outcome.body ? [outcome.body] : [])).map((c) =>
      encoder.encode(c),
    );
    this.bodies.set(bodyRid, {
      chunks,
      hang: outcome.hangBody ?? false,
      cancel: null,
      cancelled: false,
    });
    return {
      status: outcome.status,
      statusText: '',
      url: transfer.request.url,
      headers: Object.entries(outcome.headers ?? {}),
      rid: bodyRid,
    };
  }

  private async readBody(rid: number): Promise<unknown> {
    const body = this.bodies.get(rid);
    if (!body) throw 'unknown body';
    if (body.cancelled) throw 'Request cancelled';
    if (body.hang) {
      await new Promise<void>((_, reject) => {
        body.cancel = reject;
      });
    }
    const chunk = body.chunks.shift();
    if (!chunk) {
      this.bodies.delete(rid);
      return { data: '', done: true };
    }
    return { data: bytesToBase64(chunk), done: false };
  }
}
