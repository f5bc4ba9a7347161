// The records the data layer hands to the pages, and the shapes of the service's replies that
// it reads. Times: laps, sectors and sub-sectors in milliseconds; series and video positions in
// seconds. Distances in metres, speeds in m/s.
import type { AnalysisResult } from './analysisTypes';

/** The unit text shown with a channel's values; a key not listed has the empty unit. */
export const CHANNEL_UNITS: Readonly<Record<string, string>> = Object.freeze({
  speed: 'm/s',
  lateral_g: 'g',
  longitudinal_g: 'g',
  combined_g: 'g',
  yaw_rate: 'deg/s',
  throttle_pct: '%',
  brake_pressure: 'psi',
  rpm: 'rpm',
  gear: '',
  coolant_temp: '°C',
  air_temp: '°C',
  heading: 'deg',
  distance_x: 'm',
  distance_y: 'm',
});

export function channelUnit(key: string): string {
  return Object.hasOwn(CHANNEL_UNITS, key) ? CHANNEL_UNITS[key] : '';
}

/** The channel keys the pages offer for display. */
export const KNOWN_CHANNELS: ReadonlySet<string> = new Set([
  'speed',
  'heading',
  'lateral_g',
  'longitudinal_g',
  'combined_g',
  'yaw_rate',
  'throttle_pct',
  'brake_pressure',
  'rpm',
  'gear',
  'coolant_temp',
  'air_temp',
]);

/** One row of a session's raw data reply. */
export interface RawDataRow {
  timestamp: number;
  lap?: number | null;
  sector?: string;
  sub_sector?: string;
  latitude?: number | null;
  longitude?: number | null;
  speed?: number | null;
  distance_x?: number | null;
  [channel: string]: unknown;
}

/** One point of the resampled position replies, on the service's station grid. */
export interface ResampledPoint {
  station_s: number;
  distance_travelled: number;
  lap_count?: number | null;
  sector?: string;
  sub_sector?: string;
  distance_x?: number | null;
  distance_y?: number | null;
  speed?: number | null;
  speed_smooth?: number | null;
  lateral_g_smooth?: number | null;
  longitudinal_g_smooth?: number | null;
  [channel: string]: unknown;
}

/** The service's session record, as far as it is read. */
export interface ServiceSessionRecord {
  id: string;
  owner_user_id?: string;
  allocated_driver_id?: string;
  session_name?: string | null;
  filename?: string | null;
  car?: string | null;
  track_name?: string | null;
  uploaded_at?: string;
  circuit_id?: string | null;
  reference_session_id?: string | null;
  reference_lap?: number | null;
  throttle_channel?: string | null;
  brake_channel?: string | null;
  channels?: { available?: string[] } | null;
  [field: string]: unknown;
}

export type SessionStatus = 'uploaded' | 'processing' | 'ready' | 'error';

export interface TelemetrySession {
  id: string;
  owner_user_id: string;
  allocated_driver_id?: string;
  name: string;
  track_name: string;
  car: string;
  date: string;
  created_at: string;
  updated_at: string;
  status: SessionStatus;
  vbo_file_name: string;
  circuit_id?: string;
  has_analysis: boolean;
  reference_session_id?: string;
  reference_lap?: number;
  throttle_channel?: string;
  brake_channel?: string;
  channels?: string[];
  analysis?: AnalysisResult;
  lap_count?: number;
}

export interface SessionList {
  sessions: TelemetrySession[];
  total: number;
}

export interface SessionIdRecord {
  id: string;
  session_name?: string | null;
  filename?: string | null;
}

/** One element of a session's metrics reply; `value`'s fields depend on the metric type. */
export interface MetricRecord {
  scope_id: string;
  value: Record<string, unknown>;
}

export interface MetricsReply {
  metrics: MetricRecord[];
}

export type MetricType =
  'timing' | 'transitions' | 'raw_lap_time' | 'raw_sector_time' | 'raw_sub_sector_time';

/** Sector names (in order of first appearance) to their sub-sector names. */
export type SectorHierarchy = Record<string, string[]>;

export interface LapRecord {
  lap_number: number;
  lap_time: number;
  sector_times?: number[];
  sector_names?: string[];
  sub_sector_times?: number[][];
  sub_sector_names?: string[][];
  is_best: boolean;
}

export interface SeriesPoint {
  distance: number;
  time: number;
  value: number;
}

export interface ChannelSeries {
  channel: string;
  unit: string;
  data: SeriesPoint[];
}

export type TrackPoint =
  | { lat: number; lng: number; speed: number; distance: number }
  | { lat: number; lng: number; speed: number; time: number };

export interface TrackPath {
  lap_number: number;
  label?: string;
  points: TrackPoint[];
}

/** Seconds into the session's on-board video at which laps, sectors and sub-sectors begin. */
export interface AviTimes {
  lapStart: Record<number, number>;
  /** "{lap}:{sector place}" */
  sectorStart: Record<string, number>;
  /** "{lap}:{sub-sector name}" */
  subSectorStart: Record<string, number>;
}
