// Reading bulk data in flattened form, timing resampled points, and mapping the service's
// session record into the page's.
import { apiRequest } from '../client/apiClient';
import {
  KNOWN_CHANNELS,
  type ResampledPoint,
  type ServiceSessionRecord,
  type TelemetrySession,
} from './sessionTypes';

export type Row = Record<string, unknown>;

/** Column arrays to row objects; the first key's array sets the row count. */
export function columnarToRows(columns: Record<string, unknown>): Row[] {
  const keys = Object.keys(columns);
  if (keys.length === 0) return [];
  const column = (key: string): unknown[] => {
    const value = columns[key];
    return Array.isArray(value) ? value : [];
  };
  const count = column(keys[0]).length;
  const rows: Row[] = [];
  for (let i = 0; i < count; i++) {
    const row: Row = {};
    for (const key of keys) {
      const values = column(key);
      if (i < values.length) row[key] = values[i];
    }
    rows.push(row);
  }
  return rows;
}

export interface FlattenedReply {
  data?: unknown;
  [key: string]: unknown;
}

// Identical reads under way share one request: the session page warms one channel at a time,
// each through a read of the same stage, and a long session's stage is many megabytes. The
// reply is shared as it is; nothing that reads it changes it.
const readsUnderWay = new Map<string, Promise<FlattenedReply>>();

/** A bulk-data read in flattened form; a column-wise reply comes back as rows. */
export function getFlattened(path: string): Promise<FlattenedReply> {
  const joined = path + (path.includes('?') ? '&' : '?') + 'flatten=true';
  const underWay = readsUnderWay.get(joined);
  if (underWay) return underWay;
  const reading = readFlattened(joined).finally(() => readsUnderWay.delete(joined));
  readsUnderWay.set(joined, reading);
  return reading;
}

async function readFlattened(joined: string): Promise<FlattenedReply> {
  const reply = await apiRequest<FlattenedReply>(joined);
  if (reply && typeof reply === 'object' && reply.format === 'columnar') {
    const columns = reply.data && typeof reply.data === 'object' ? reply.data : {};
    const rows = columnarToRows(columns as Record<string, unknown>);
    const rest: FlattenedReply = { ...reply, data: rows };
    delete rest.format;
    return rest;
  }
  return reply;
}

/** The rows of a flattened read; an absent "data" is no rows. */
export async function flattenedRows<T>(path: string): Promise<T[]> {
  const reply = await getFlattened(path);
  return Array.isArray(reply?.data) ? (reply.data as T[]) : [];
}

const isNumber = (value: unknown): value is number =>
  typeof value === 'number' && !Number.isNaN(value);

function pointSpeed(point: ResampledPoint): number {
  const smooth = point.speed_smooth;
  if (isNumber(smooth)) return smooth;
  return isNumber(point.speed) ? point.speed : 0;
}

/** Elapsed seconds of every point within its lap: distance over the mean speed of each step,
 * in station order; a step slower than 0.1 m/s adds no time. */
export function resampledElapsedTimes(points: ResampledPoint[]): Map<ResampledPoint, number> {
  const laps = new Map<number, ResampledPoint[]>();
  for (const point of points) {
    const lap = isNumber(point.lap_count) ? point.lap_count : 0;
    const list = laps.get(lap);
    if (list) list.push(point);
    else laps.set(lap, [point]);
  }
  const elapsed = new Map<ResampledPoint, number>();
  for (const list of laps.values()) {
    const ordered = [...list].sort((a, b) => a.station_s - b.station_s);
    let time = 0;
    ordered.forEach((point, i) => {
      if (i > 0) {
        const previous = ordered[i - 1];
        const meanSpeed = (pointSpeed(previous) + pointSpeed(point)) / 2;
        if (meanSpeed > 0.1)
          time += (point.distance_travelled - previous.distance_travelled) / meanSpeed;
      }
      elapsed.set(point, time);
    });
  }
  return elapsed;
}

const text = (value: unknown): string | undefined =>
  typeof value === 'string' ? value : undefined;
const present = <T>(value: T | null | undefined): value is T =>
  value !== undefined && value !== null;

function sessionName(record: ServiceSessionRecord): string {
  if (typeof record.session_name === 'string' && record.session_name !== '')
    return record.session_name;
  const file = text(record.filename);
  if (file === undefined) return '';
  return file.toLowerCase().endsWith('.vbo') ? file.slice(0, -4) : file;
}

/** The service's session record as the pages show it; never fails on a missing field. */
export function mapSessionSummary(record: ServiceSessionRecord): TelemetrySession {
  const uploaded = text(record.uploaded_at) ?? '';
  const session: TelemetrySession = {
    id: String(record.id ?? ''),
    owner_user_id: text(record.owner_user_id) ?? '',
    name: sessionName(record),
    track_name: text(record.track_name) ?? '',
    car: text(record.car) ?? '',
    date: uploaded,
    created_at: uploaded,
    updated_at: uploaded,
    status: 'ready',
    vbo_file_name: text(record.filename) ?? '',
    has_analysis: false,
  };
  if (present(record.allocated_driver_id)) session.allocated_driver_id = record.allocated_driver_id;
  if (present(record.circuit_id)) session.circuit_id = record.circuit_id;
  if (present(record.reference_session_id))
    session.reference_session_id = record.reference_session_id;
  if (present(record.reference_lap)) session.reference_lap = record.reference_lap;
  if (present(record.throttle_channel)) session.throttle_channel = record.throttle_channel;
  if (present(record.brake_channel)) session.brake_channel = record.brake_channel;
  return session;
}

/** The same with the displayable channels the session holds, in reply order. */
export function mapSessionDetail(record: ServiceSessionRecord): TelemetrySession {
  const available = record.channels?.available;
  const channels = Array.isArray(available)
    ? available.filter((key) => typeof key === 'string' && KNOWN_CHANNELS.has(key))
    : [];
  return { ...mapSessionSummary(record), channels };
}
