// Types of FakeTelemetryService for the TypeScript tests that start it.
export interface FakeLogEntry {
  method: string;
  path: string;
  query: string;
  authorization: string | null;
  body: unknown;
  /** Null for a body longer than the log keeps. */
  bodyText: string | null;
  multipart?: {
    fields: Record<string, string>;
    /** text: null for a file longer than the log keeps. */
    files: Record<string, { name: string; size: number; type: string; text: string | null }>;
    order: string[];
    error?: string;
  };
  /** The body's length in bytes. */
  size: number;
  status: number;
}

export interface FakeSessions {
  records: Map<string, Record<string, unknown>>;
  addSession(fields?: Record<string, unknown>): Record<string, unknown> & { id: string };
  setBulk(
    id: string,
    data: {
      data?: unknown[];
      resampled?: unknown[];
      aligned?: unknown[];
      metrics?: Record<string, unknown[]>;
      columnar?: boolean;
      /** Raw rows honour the "downsample" key (every n-th row), as an uploaded record's do. */
      downsample?: boolean;
    },
  ): void;
  addCircuit<T extends { id: string; name: string }>(circuit: T): T;
  reply(key: string, status: number, body?: unknown, options?: { times?: number }): void;
  clear(): void;
}

export interface FakeService {
  origin: string;
  port: number;
  baseUrl: string;
  log: FakeLogEntry[];
  /** Requests whose client went away before the end of the body. */
  dropped: Array<{ method: string; path: string }>;
  addAccount(account: {
    email: string;
    password: string;
    can_drive?: boolean;
    can_coach?: boolean;
    is_admin?: boolean;
    mfa?: boolean;
  }): { id: string; email: string };
  failNext(path: string, status: number, options?: { times?: number; body?: unknown }): void;
  delayNext(path: string, ms: number, options?: { times?: number }): void;
  holdNext(path: string): () => void;
  sendProgress(message: unknown): void;
  sessions: FakeSessions;
  requests(path?: string): FakeLogEntry[];
  requestLines(): string[];
  close(): Promise<void>;
}

export const FAKE_TOTP_CODE: string;
export function startFakeService(options?: {
  port?: number;
  host?: string;
  quiet?: boolean;
  limits?: { maxBodyBytes?: number; maxValueBytes?: number; keepBytes?: number };
  uploadReplyDelayMs?: number;
  analysisJobMs?: number | null;
}): Promise<FakeService>;
export function seedDemoAccounts(service: FakeService): void;
