// The one road to the remote service's REST interface: bearer header, one shared token renewal
// on 401, re-sends on gateway errors, one error value for every failing reply, and multipart
// uploads under a time limit.
import { apiError, type ApiError } from './apiError';
import { API_BASE_URL } from './config';
import { invoke } from './bridge';
import { multipartForm, multipartFrame } from './multipartForm';
import { ShellResponse, shellFetch, type HeldBody } from './shellHttp';
import {
  clearTokens,
  credentialGeneration,
  getAccessToken,
  getRefreshToken,
  runLogoutHandler,
  setTokens,
} from './tokens';

export { apiError, isApiError, type ApiError } from './apiError';

export const RETRYABLE_STATUSES: ReadonlySet<number> = new Set([502, 503, 504]);
export const MAX_RETRIES = 2;
export const DEFAULT_UPLOAD_TIMEOUT_MS = 600_000;

const SESSION_EXPIRED = 'Session expired. Please log in again.';
const SERVICE_BUSY = 'The server is temporarily unavailable. Please try again in a moment.';
const UPLOAD_TIMED_OUT = 'Upload timed out — the server took too long to respond';

export interface ApiRequestOptions {
  method?: string;
  body?: unknown;
  /** In place of `body`: a body the shell holds (a parsed logger record), sent as it is. */
  heldBody?: HeldBody;
  headers?: Record<string, string>;
  noAuth?: boolean;
  signal?: AbortSignal;
  onUploadProgress?: (sent: number, total: number) => void;
  /** For an upload: how long the shell waits for the reply once the body is out. */
  replyTimeoutMs?: number;
}

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// ---- renewal -------------------------------------------------------------------------------

// 'superseded': the credentials changed while the renewal ran (a sign-out, another sign-in);
// its result belongs to nobody and is dropped.
type RenewalOutcome = 'renewed' | 'refused' | 'superseded';

let pendingRenewal: { generation: number; outcome: Promise<RenewalOutcome> } | null = null;

async function runRenewal(generation: number): Promise<RenewalOutcome> {
  const refresh = getRefreshToken();
  if (!refresh) return 'refused';
  const stale = () => credentialGeneration() !== generation;
  try {
    const reply = await shellFetch(API_BASE_URL + '/auth/refresh', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ refresh_token: refresh }),
    });
    if (!reply.ok) {
      await reply.discard();
      return stale() ? 'superseded' : 'refused';
    }
    const data = await reply.json<{ access_token?: unknown; refresh_token?: unknown }>();
    if (stale()) return 'superseded';
    if (typeof data?.access_token !== 'string' || data.access_token === '') return 'refused';
    const nextRefresh =
      typeof data.refresh_token === 'string' && data.refresh_token ? data.refresh_token : refresh;
    setTokens(data.access_token, nextRefresh);
    return 'renewed';
  } catch {
    return stale() ? 'superseded' : 'refused';
  }
}

function renew(): Promise<RenewalOutcome> {
  const generation = credentialGeneration();
  if (pendingRenewal && pendingRenewal.generation === generation) return pendingRenewal.outcome;
  const entry = { generation, outcome: runRenewal(generation) };
  pendingRenewal = entry;
  void entry.outcome.then(() => {
    if (pendingRenewal === entry) pendingRenewal = null;
  });
  return entry.outcome;
}

/** Renews the access token; every caller while one renewal runs shares it. */
export async function refreshAccessToken(): Promise<boolean> {
  return (await renew()) === 'renewed';
}

// A refused renewal ends the sign-in; a superseded one only fails its own request.
function sessionExpired(outcome: RenewalOutcome): ApiError {
  if (outcome === 'refused') {
    clearTokens();
    runLogoutHandler();
  }
  return apiError(SESSION_EXPIRED, 401);
}

// ---- replies -------------------------------------------------------------------------------

async function readErrorBody(
  reply: ShellResponse,
): Promise<{ message?: string; code?: string | number }> {
  try {
    const text = await reply.text();
    const body: unknown = text ? JSON.parse(text) : null;
    if (typeof body !== 'object' || body === null) return {};
    const { message, code } = body as { message?: unknown; code?: unknown };
    return {
      message: typeof message === 'string' && message !== '' ? message : undefined,
      code: typeof code === 'string' || typeof code === 'number' ? code : undefined,
    };
  } catch {
    return {};
  }
}

async function failingReply(reply: ShellResponse, fallback: string): Promise<ApiError> {
  const body = await readErrorBody(reply);
  return apiError(body.message ?? fallback, reply.status, body.code);
}

// ---- requests ------------------------------------------------------------------------------

/** Sends one JSON request to the service and answers the reply parsed as JSON. */
export async function apiRequest<T = unknown>(
  path: string,
  options: ApiRequestOptions = {},
): Promise<T> {
  const {
    method = 'GET',
    body,
    heldBody,
    noAuth = false,
    signal,
    onUploadProgress,
    replyTimeoutMs,
  } = options;
  const url = API_BASE_URL + path;
  const headers = new Headers({ 'Content-Type': 'application/json' });
  for (const [name, value] of Object.entries(options.headers ?? {})) headers.set(name, value);
  const token = getAccessToken();
  if (!noAuth && token) headers.set('Authorization', `Bearer ${token}`);
  const payload = heldBody ?? (body === undefined ? null : JSON.stringify(body));
  const send = () =>
    shellFetch(url, { method, headers, body: payload, signal, onUploadProgress, replyTimeoutMs });

  let reply = await send();
  if (reply.status === 401 && !noAuth && getRefreshToken()) {
    await reply.discard();
    const outcome = await renew();
    if (outcome !== 'renewed') throw sessionExpired(outcome);
    headers.set('Authorization', `Bearer ${getAccessToken()}`);
    reply = await send();
  }
  for (let resend = 1; RETRYABLE_STATUSES.has(reply.status) && resend <= MAX_RETRIES; resend++) {
    await reply.discard();
    await delay(1000 * resend);
    reply = await send();
  }
  if (!reply.ok) {
    const fallback = RETRYABLE_STATUSES.has(reply.status)
      ? SERVICE_BUSY
      : `Request failed with status ${reply.status}`;
    throw await failingReply(reply, fallback);
  }
  const text = await reply.text();
  return (text === '' ? {} : JSON.parse(text)) as T;
}

function fileName(file: Blob): string {
  const name = (file as { name?: unknown }).name;
  return typeof name === 'string' && name !== '' ? name : 'blob';
}

/** A file the desktop program sends from where it lies (a ".vbo" picked in its dialog): the
 * page never holds its bytes, so its length is no limit. */
export interface FileOnDisk {
  path: string;
  name: string;
}

const isFileOnDisk = (file: Blob | FileOnDisk): file is FileOnDisk => !(file instanceof Blob);

interface FormBody {
  body: Uint8Array | HeldBody;
  contentType: string;
  release(): void;
}

async function formBody(
  file: Blob | FileOnDisk,
  fields?: Record<string, string>,
): Promise<FormBody> {
  if (!isFileOnDisk(file)) {
    const { bytes, contentType } = await multipartForm('file', file, fileName(file), fields);
    return { body: bytes, contentType, release: () => {} };
  }
  const { head, tail, contentType } = multipartFrame('file', file.name, '', fields);
  const { handle } = await invoke<{ handle: number }>('hold_file_body', {
    filePath: file.path,
    head,
    tail,
  });
  return {
    body: { heldBody: handle },
    contentType,
    release: () => void invoke('release_parsed_record', { handle }).catch(() => undefined),
  };
}

/** Uploads a file (with optional text fields) as a multipart form; always POST. The time
 * limit runs from the send until the reply's head has arrived. */
export async function uploadFile<T = unknown>(
  path: string,
  file: Blob | FileOnDisk,
  fields?: Record<string, string>,
  timeoutMs: number = DEFAULT_UPLOAD_TIMEOUT_MS,
): Promise<T> {
  const url = API_BASE_URL + path;
  const send = async (): Promise<ShellResponse> => {
    let form: FormBody | null = null;
    const controller = new AbortController();
    let timedOut = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    try {
      form = await formBody(file, fields);
      const headers: Array<[string, string]> = [['Content-Type', form.contentType]];
      const token = getAccessToken();
      if (token) headers.push(['Authorization', `Bearer ${token}`]);
      timer = setTimeout(() => {
        timedOut = true;
        controller.abort();
      }, timeoutMs);
      return await shellFetch(url, {
        method: 'POST',
        headers,
        body: form.body,
        signal: controller.signal,
        // The shell never ends the wait before this limit of the page's own has passed.
        replyTimeoutMs: timeoutMs,
      });
    } catch (error) {
      if (timedOut) throw apiError(UPLOAD_TIMED_OUT, 408);
      const message =
        typeof error === 'string' ? error : error instanceof Error ? error.message : '';
      throw apiError(message || 'Network error during upload', 0);
    } finally {
      clearTimeout(timer);
      // The transfer keeps its body to its end; the page's hold ends with the send.
      form?.release();
    }
  };

  let reply = await send();
  if (reply.status === 401 && getRefreshToken()) {
    await reply.discard();
    const outcome = await renew();
    if (outcome !== 'renewed') throw sessionExpired(outcome);
    reply = await send();
  }
  if (!reply.ok) throw await failingReply(reply, `Upload failed with status ${reply.status}`);
  return reply.json<T>();
}
