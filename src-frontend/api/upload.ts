// Sending a session: a ".vbo" file as it is (multipart), or a logger file's parsed record as JSON.
// Both carry the processing choices in the query.
import {
  DEFAULT_UPLOAD_TIMEOUT_MS,
  apiRequest,
  uploadFile,
  type FileOnDisk,
} from '../client/apiClient';
import { formQuery, type QueryValue } from './query';

export type SmoothingContext =
  'raw_technique' | 'lap_comparison' | 'driving_style' | 'driver_coaching' | 'presentation';

export interface ProcessingOptions {
  process_smoothing?: boolean;
  process_position?: boolean;
  smoothing_context?: string;
  station_resolution?: number | null;
  reference_session_id?: string;
  reference_lap?: number | null;
  throttle_channel?: string;
  brake_channel?: string;
}

export interface SessionFields {
  name: string;
  car: string;
  date: string;
  circuit_id?: string;
}

/** The record `parse_fof_file` answers; it is sent on exactly as it came. */
export interface ImportedSession {
  filename?: string;
  sample_rate?: number;
  duration_seconds?: number | null;
  start_time?: string | null;
  channels?: Record<string, string>;
  device_info?: { device?: string; format?: string; source_file?: string };
  g_force_source?: string;
  data?: Array<Record<string, number>>;
  [field: string]: unknown;
}

/** A parsed record the desktop program keeps on its side (`parse_fof_file` with
 * "holdRecord"): what the page shows of it, and the handle that sends it. */
export interface HeldRecord {
  handle: number;
  points: number;
  filename?: string;
  sample_rate?: number;
  duration_seconds?: number | null;
  device_info?: { device?: string; format?: string; source_file?: string };
}

export function isHeldRecord(record: ImportedSession | HeldRecord): record is HeldRecord {
  return typeof (record as HeldRecord).handle === 'number';
}

/** Cancel and progress of a long upload. */
export interface TransferControl {
  signal?: AbortSignal;
  onProgress?: (sent: number, total: number) => void;
}

export interface UploadReply {
  session_id: string;
  [field: string]: unknown;
}

/** The service answered, but not with the new session: the reason the upload page names. */
export class UploadReplyError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'UploadReplyError';
  }
}

// A reply that names no session would leave the page on "/sessions/undefined". One that cannot
// be read fails as it is (a plain "Upload failed").
async function sessionReply(sending: Promise<UploadReply>): Promise<UploadReply> {
  const reply: UploadReply | null = await sending;
  const id: unknown = reply?.session_id;
  if ((typeof id !== 'string' || id === '') && typeof id !== 'number')
    throw new UploadReplyError("the service's answer names no session");
  return reply!;
}

function processingPairs(options: ProcessingOptions): Array<[string, QueryValue]> {
  return [
    ['process_smoothing', options.process_smoothing === true],
    ['process_position', options.process_position === true],
    ['smoothing_context', options.smoothing_context],
    ['station_resolution', options.station_resolution],
    ['reference_session_id', options.reference_session_id],
    ['reference_lap', options.reference_lap],
    ['throttle_channel', options.throttle_channel],
    ['brake_channel', options.brake_channel],
  ];
}

export function uploadQuery(
  fields: SessionFields,
  options: ProcessingOptions = {},
  withSessionFields = false,
): string {
  const pairs: Array<[string, QueryValue]> = [
    ['circuit_id', fields.circuit_id],
    ...processingPairs(options),
  ];
  if (withSessionFields)
    pairs.push(['name', fields.name], ['car', fields.car], ['date', fields.date]);
  return formQuery(pairs);
}

/** The circuit goes into the query, name, car and date into the form (also when empty). */
export function upload(
  file: Blob | FileOnDisk,
  fields: SessionFields,
  options: ProcessingOptions = {},
): Promise<UploadReply> {
  return sessionReply(
    uploadFile<UploadReply>(`/telemetry/upload${uploadQuery(fields, options)}`, file, {
      name: fields.name,
      car: fields.car,
      date: fields.date,
    }),
  );
}

/** A held record goes out from the program's side as the bytes the page would have sent. */
export function uploadParsed(
  record: ImportedSession | HeldRecord,
  fields: SessionFields,
  options: ProcessingOptions = {},
  transfer: TransferControl = {},
): Promise<UploadReply> {
  const body = isHeldRecord(record) ? { heldBody: { heldBody: record.handle } } : { body: record };
  return sessionReply(
    apiRequest<UploadReply>(`/telemetry/upload-parsed${uploadQuery(fields, options, true)}`, {
      method: 'POST',
      ...body,
      signal: transfer.signal,
      onUploadProgress: transfer.onProgress,
      // The service may work on a long session for minutes before it answers.
      replyTimeoutMs: DEFAULT_UPLOAD_TIMEOUT_MS,
    }),
  );
}
