// The plain session requests: listing, one record, laps, sector names, metrics, the unflattened
// resampled reads and the two coach-related calls.
import { apiRequest, isApiError } from '../client/apiClient';
import { apiPath } from '../client/paths';
import { encodedQuery, formQuery } from './query';
import { flattenedRows, mapSessionDetail, mapSessionSummary } from './sessionRecords';
import type {
  MetricType,
  MetricsReply,
  RawDataRow,
  ResampledPoint,
  SectorHierarchy,
  ServiceSessionRecord,
  SessionIdRecord,
  SessionList,
  TelemetrySession,
} from './sessionTypes';

export interface ListOptions {
  page?: number;
  limit?: number;
  circuit_id?: string;
}

export const sessionPath = (id: string) => apiPath`/telemetry/sessions/${id}`;

export async function list(options: ListOptions = {}): Promise<SessionList> {
  const query = formQuery([
    ['page', options.page || null],
    ['limit', options.limit || null],
    ['circuit_id', options.circuit_id],
  ]);
  const reply = await apiRequest<unknown>(`/telemetry/sessions${query}`);
  if (Array.isArray(reply)) {
    return {
      sessions: reply.map((record) => mapSessionSummary(record as ServiceSessionRecord)),
      total: reply.length,
    };
  }
  return reply as SessionList;
}

export function listIds(circuitId?: string): Promise<SessionIdRecord[]> {
  return apiRequest(`/telemetry/sessions/ids${encodedQuery('circuit_id', circuitId)}`);
}

export function cloneSession(id: string): Promise<{ session_id?: string; [k: string]: unknown }> {
  return apiRequest(`${sessionPath(id)}/clone`, { method: 'POST' });
}

export async function get(id: string): Promise<TelemetrySession> {
  return mapSessionDetail(await apiRequest<ServiceSessionRecord>(sessionPath(id)));
}

/** Every channel key the session holds, also those the pages do not offer. */
export async function getChannels(id: string): Promise<string[]> {
  const record = await apiRequest<ServiceSessionRecord>(sessionPath(id));
  const available = record?.channels?.available;
  return Array.isArray(available) ? available : [];
}

export async function getLaps(id: string): Promise<number[]> {
  const rows = await flattenedRows<RawDataRow>(`${sessionPath(id)}/data?downsample=50`);
  const laps = new Set<number>();
  for (const row of rows) if (row.lap !== undefined && row.lap !== null) laps.add(row.lap);
  return [...laps].sort((a, b) => a - b);
}

export function deleteSession(id: string): Promise<unknown> {
  return apiRequest(sessionPath(id), { method: 'DELETE' });
}

/** Sector names in order of first appearance with their sub-sectors; {} on any failure. */
export async function getSectorHierarchy(id: string): Promise<SectorHierarchy> {
  let points: ResampledPoint[];
  try {
    points = await flattenedRows<ResampledPoint>(`${sessionPath(id)}/position-resampled`);
  } catch {
    return {};
  }
  const hierarchy = new Map<string, string[]>();
  for (const point of points) {
    const sector = point.sector;
    if (typeof sector !== 'string' || sector === '') continue;
    let subSectors = hierarchy.get(sector);
    if (!subSectors) {
      subSectors = [];
      hierarchy.set(sector, subSectors);
    }
    const sub = point.sub_sector;
    if (typeof sub === 'string' && sub !== '' && !subSectors.includes(sub)) subSectors.push(sub);
  }
  return Object.fromEntries(hierarchy);
}

export function getMetrics(id: string, metricType?: MetricType): Promise<MetricsReply> {
  return apiRequest(`${sessionPath(id)}/metrics${encodedQuery('metric_type', metricType)}`);
}

function stationQuery(lap?: number | null, stationMin?: number | null, stationMax?: number | null) {
  return formQuery([
    ['lap', lap],
    ['station_min', stationMin],
    ['station_max', stationMax],
  ]);
}

export function getPositionResampled(
  id: string,
  lap?: number | null,
  stationMin?: number | null,
  stationMax?: number | null,
): Promise<unknown> {
  return apiRequest(
    `${sessionPath(id)}/position-resampled${stationQuery(lap, stationMin, stationMax)}`,
  );
}

export function getPositionResampledAligned(
  id: string,
  lap?: number | null,
  stationMin?: number | null,
  stationMax?: number | null,
): Promise<unknown> {
  return apiRequest(
    `${sessionPath(id)}/position-resampled-aligned${stationQuery(lap, stationMin, stationMax)}`,
  );
}

export function assignCoach(id: string, coachUserId: string): Promise<unknown> {
  return apiRequest(apiPath`/coaches/sessions/${id}/assign`, {
    method: 'POST',
    body: { coach_user_id: coachUserId },
  });
}

/** A driver's sessions as a coach sees them; none (not an error) where the coach may not look. */
export async function listDriverSessions(driverUserId: string): Promise<SessionList> {
  try {
    return await apiRequest<SessionList>(apiPath`/coach/drivers/${driverUserId}/sessions`);
  } catch (error) {
    if (isApiError(error) && (error.status === 404 || error.status === 403))
      return { sessions: [], total: 0 };
    throw error;
  }
}
