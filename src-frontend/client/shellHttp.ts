// A fetch-like client over the desktop shell's HTTP plugin. Every request to the remote service
// goes through here, so the web view's own network stack (and its cross-origin rules) never
// applies. The body streams in chunks; an AbortSignal cancels the pending head or body read.
import { invoke, openChannel } from './bridge';
import { base64ToBytes, bytesToBase64 } from './base64';

export type HeaderPairs = Array<[string, string]>;

/** A body the shell holds on the native side (a parsed logger record), named by its handle. */
export interface HeldBody {
  heldBody: number;
}

export interface ShellRequestInit {
  method?: string;
  headers?: Headers | HeaderPairs | Record<string, string>;
  body?: Uint8Array | string | HeldBody | null;
  signal?: AbortSignal;
  /** For a held body: how much of it has gone out. */
  onUploadProgress?: (sent: number, total: number) => void;
  /** Marks an upload: once its body is out, the shell waits this long for the reply's head
   * (the service may work on it for minutes) instead of ending a transfer that is quiet. */
  replyTimeoutMs?: number;
}

function isHeldBody(body: unknown): body is HeldBody {
  return typeof body === 'object' && body !== null && 'heldBody' in body;
}

interface ResponseHead {
  status: number;
  statusText: string;
  url: string;
  headers: HeaderPairs;
  rid: number;
}

interface BodyChunk {
  data: string;
  done: boolean;
}

/** The shell's HTTP client failed: no reply at all. Carries the shell's own text. */
export class ShellHttpError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'ShellHttpError';
  }
}

const NO_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

function abortReason(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException('Request cancelled', 'AbortError');
}

function toPairs(headers: ShellRequestInit['headers']): HeaderPairs {
  if (!headers) return [];
  if (Array.isArray(headers)) return headers.map(([n, v]) => [n, v]);
  if (headers instanceof Headers) return [...headers.entries()];
  return Object.entries(headers);
}

function toHeaders(pairs: HeaderPairs): Headers {
  const headers = new Headers();
  for (const [name, value] of pairs) {
    try {
      headers.append(name, value);
    } catch {
      // A header the web platform cannot represent is of no use to the page.
    }
  }
  return headers;
}

async function shellCall<T>(command: string, args: Record<string, unknown>): Promise<T> {
  try {
    return await invoke<T>(`plugin:http|${command}`, args);
  } catch (error) {
    throw new ShellHttpError(typeof error === 'string' ? error : String(error));
  }
}

function cancelQuietly(command: 'fetch_cancel' | 'fetch_cancel_body', rid: number): void {
  invoke(`plugin:http|${command}`, { rid }).catch(() => undefined);
}

/** Settles with `work`, or rejects with the abort reason as soon as `signal` fires. */
function raceAbort<T>(
  work: Promise<T>,
  signal: AbortSignal | undefined,
  onAbort: () => void,
): Promise<T> {
  if (!signal) return work;
  return new Promise<T>((resolve, reject) => {
    const abort = () => {
      onAbort();
      reject(abortReason(signal));
    };
    if (signal.aborted) return abort();
    signal.addEventListener('abort', abort, { once: true });
    work.then(resolve, reject).finally(() => signal.removeEventListener('abort', abort));
  });
}

function bodyStream(bodyRid: number, signal: AbortSignal | undefined): ReadableStream<Uint8Array> {
  let finished = false;
  const cancelBody = () => {
    if (!finished) cancelQuietly('fetch_cancel_body', bodyRid);
    finished = true;
  };
  return new ReadableStream<Uint8Array>({
    async pull(controller) {
      // Loop until something is enqueued: a pull that enqueues nothing is not called again.
      for (;;) {
        const chunk = await raceAbort(
          shellCall<BodyChunk>('fetch_read_body', { rid: bodyRid }),
          signal,
          cancelBody,
        );
        const bytes = chunk.data ? base64ToBytes(chunk.data) : new Uint8Array(0);
        if (bytes.length > 0) controller.enqueue(bytes);
        if (chunk.done) {
          finished = true;
          controller.close();
          return;
        }
        if (bytes.length > 0) return;
      }
    },
    cancel() {
      cancelBody();
    },
  });
}

/** The reply of the shell's HTTP client: status and head at once, the body as a stream. */
export class ShellResponse {
  readonly ok: boolean;
  readonly headers: Headers;
  private consumed = false;

  constructor(
    readonly status: number,
    readonly statusText: string,
    readonly url: string,
    headers: HeaderPairs,
    readonly body: ReadableStream<Uint8Array> | null,
  ) {
    this.ok = status >= 200 && status <= 299;
    this.headers = toHeaders(headers);
  }

  get bodyUsed(): boolean {
    return this.consumed;
  }

  async arrayBuffer(): Promise<ArrayBuffer> {
    return this.take().arrayBuffer();
  }

  async text(): Promise<string> {
    return this.take().text();
  }

  async json<T = unknown>(): Promise<T> {
    return JSON.parse(await this.text()) as T;
  }

  /** Frees the body in the shell without reading it. */
  async discard(): Promise<void> {
    if (this.consumed || !this.body) return;
    this.consumed = true;
    await this.body.cancel().catch(() => undefined);
  }

  private take(): Response {
    if (this.consumed) throw new TypeError('Body has already been consumed');
    this.consumed = true;
    return new Response(this.body);
  }
}

/** Sends one request through the shell's HTTP plugin. Rejects with a ShellHttpError when the
 * shell gets no reply, or with the signal's reason when cancelled. */
export async function shellFetch(url: string, init: ShellRequestInit = {}): Promise<ShellResponse> {
  const { signal } = init;
  if (signal?.aborted) throw abortReason(signal);
  const body = init.body ?? null;
  const held = isHeldBody(body) ? body.heldBody : null;
  const bytes =
    typeof body === 'string' ? new TextEncoder().encode(body) : isHeldBody(body) ? null : body;
  const { onUploadProgress, replyTimeoutMs } = init;
  const progress =
    held !== null && onUploadProgress
      ? openChannel((message) => {
          const { sent, total } = message as { sent: number; total: number };
          onUploadProgress(sent, total);
        })
      : null;
  let head: ResponseHead;
  try {
    const rid = await shellCall<number>('fetch', {
      clientConfig: {
        method: (init.method ?? 'GET').toUpperCase(),
        url,
        headers: toPairs(init.headers),
        data: bytes && bytes.length > 0 ? bytesToBase64(bytes) : null,
        ...(held !== null ? { heldBody: held, onProgress: progress?.id ?? null } : {}),
        connectTimeout: null,
        ...(replyTimeoutMs !== undefined ? { replyTimeout: replyTimeoutMs } : {}),
      },
    });
    head = await raceAbort(shellCall<ResponseHead>('fetch_send', { rid }), signal, () =>
      cancelQuietly('fetch_cancel', rid),
    );
  } finally {
    progress?.close();
  }
  let stream: ReadableStream<Uint8Array> | null = null;
  if (NO_BODY_STATUSES.has(head.status)) {
    cancelQuietly('fetch_cancel_body', head.rid);
  } else {
    stream = bodyStream(head.rid, signal);
  }
  return new ShellResponse(
    head.status,
    head.statusText,
    head.url || url,
    head.headers ?? [],
    stream,
  );
}
