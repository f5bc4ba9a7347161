// Channel series and lap paths: from the aligned resampled points, else the plain resampled
// points, else the raw rows. A benchmark session is read without the aligned source.
import { firstOf } from './firstOf';
import { formQuery } from './query';
import { flattenedRows, resampledElapsedTimes } from './sessionRecords';
import { sessionPath } from './sessionQueries';
import { NO_RESAMPLED_DATA } from './lapTiming';
import {
  channelUnit,
  type ChannelSeries,
  type RawDataRow,
  type ResampledPoint,
  type TrackPath,
  type TrackPoint,
} from './sessionTypes';

type Lap = number | null | undefined;

const ALIGNED_STAGE = 'position-resampled-aligned';
const RESAMPLED_STAGE = 'position-resampled';

const present = <T>(value: T | null | undefined): value is T =>
  value !== undefined && value !== null;
const lapQuery = (lap: Lap) => formQuery([['lap', lap]]);

function read<T>(id: string, source: string, lap: Lap): Promise<T[]> {
  return flattenedRows<T>(`${sessionPath(id)}/${source}${lapQuery(lap)}`);
}

/** Sector and sub-sector selections filter only when they are non-empty texts. */
function selectSection<T extends { sector?: unknown; sub_sector?: unknown }>(
  points: T[],
  sector?: string | null,
  subSector?: string | null,
): T[] {
  let kept = points;
  if (sector) kept = kept.filter((p) => p.sector === sector);
  if (subSector) kept = kept.filter((p) => p.sub_sector === subSector);
  return kept;
}

const SMOOTHED: Record<string, string> = {
  speed: 'speed_smooth',
  lateral_g: 'lateral_g_smooth',
  longitudinal_g: 'longitudinal_g_smooth',
};

function resampledValue(point: ResampledPoint, channel: string): unknown {
  const smooth = Object.hasOwn(SMOOTHED, channel) ? point[SMOOTHED[channel]] : undefined;
  return present(smooth) ? smooth : point[channel];
}

export function _mapResampledToChannelData(
  points: ResampledPoint[],
  channels: string[],
  sector?: string | null,
  subSector?: string | null,
): ChannelSeries[] {
  if (points.length === 0) throw new Error(NO_RESAMPLED_DATA);
  const kept = selectSection(points, sector, subSector);
  const elapsed = resampledElapsedTimes(kept);
  return channels.map((channel) => ({
    channel,
    unit: channelUnit(channel),
    data: kept.flatMap((point) => {
      const value = resampledValue(point, channel);
      return present(value)
        ? [{ distance: point.station_s, time: elapsed.get(point)!, value: Number(value) }]
        : [];
    }),
  }));
}

// The aligned and the plain resampled stages differ only in the stage they read.
function fromResampledStage(stage: string) {
  return async (
    id: string,
    channels: string[],
    lap?: Lap,
    sector?: string | null,
    subSector?: string | null,
  ): Promise<ChannelSeries[]> =>
    _mapResampledToChannelData(
      await read<ResampledPoint>(id, stage, lap),
      channels,
      sector,
      subSector,
    );
}

export const _getChannelDataFromAligned = fromResampledStage(ALIGNED_STAGE);
export const _getChannelDataFromResampled = fromResampledStage(RESAMPLED_STAGE);

export async function _getChannelDataFromRaw(
  id: string,
  channels: string[],
  lap?: Lap,
  sector?: string | null,
  subSector?: string | null,
): Promise<ChannelSeries[]> {
  const rows = selectSection(await read<RawDataRow>(id, 'data', lap), sector, subSector);
  return channels.map((channel) => ({
    channel,
    unit: channelUnit(channel),
    data: rows.flatMap((row) => {
      const value = row[channel];
      return present(value)
        ? [{ distance: row.distance_x ?? 0, time: row.timestamp, value: Number(value) }]
        : [];
    }),
  }));
}

export function getChannelData(
  id: string,
  channels: string[],
  lap?: Lap,
  sector?: string | null,
  subSector?: string | null,
): Promise<ChannelSeries[]> {
  return firstOf([
    () => _getChannelDataFromAligned(id, channels, lap, sector, subSector),
    () => _getChannelDataFromResampled(id, channels, lap, sector, subSector),
    () => _getChannelDataFromRaw(id, channels, lap, sector, subSector),
  ]);
}

export function getReferenceChannelData(
  id: string,
  channels: string[],
  lap?: Lap,
  sector?: string | null,
  subSector?: string | null,
): Promise<ChannelSeries[]> {
  return firstOf([
    () => _getChannelDataFromResampled(id, channels, lap, sector, subSector),
    () => _getChannelDataFromRaw(id, channels, lap, sector, subSector),
  ]);
}

function groupByLap(entries: Array<[number, TrackPoint]>): TrackPath[] {
  const laps = new Map<number, TrackPoint[]>();
  for (const [lap, point] of entries) {
    const list = laps.get(lap);
    if (list) list.push(point);
    else laps.set(lap, [point]);
  }
  return [...laps.entries()]
    .sort((a, b) => a[0] - b[0])
    .map(([lap_number, points]) => ({ lap_number, points }));
}

export function _mapResampledToTrackPath(
  points: ResampledPoint[],
  sector?: string | null,
  subSector?: string | null,
): TrackPath[] {
  if (points.length === 0) throw new Error(NO_RESAMPLED_DATA);
  const kept = selectSection(points, sector, subSector).filter(
    (p) => present(p.distance_x) && present(p.distance_y),
  );
  return groupByLap(
    kept.map((p) => [
      p.lap_count ?? 0,
      {
        lat: p.distance_y as number,
        lng: p.distance_x as number,
        speed: (present(p.speed_smooth) ? p.speed_smooth : p.speed) as number,
        distance: p.station_s,
      },
    ]),
  );
}

// As for the channel series, the two resampled stages differ only in the stage they read.
function trackPathFromResampledStage(stage: string) {
  return async (
    id: string,
    lap?: Lap,
    sector?: string | null,
    subSector?: string | null,
  ): Promise<TrackPath[]> =>
    _mapResampledToTrackPath(await read<ResampledPoint>(id, stage, lap), sector, subSector);
}

export const _getTrackPathFromAligned = trackPathFromResampledStage(ALIGNED_STAGE);
export const _getTrackPathFromResampled = trackPathFromResampledStage(RESAMPLED_STAGE);

export async function _getTrackPathFromRaw(
  id: string,
  lap?: Lap,
  sector?: string | null,
  subSector?: string | null,
): Promise<TrackPath[]> {
  const rows = selectSection(await read<RawDataRow>(id, 'data', lap), sector, subSector).filter(
    (r) => present(r.latitude) && present(r.longitude),
  );
  return groupByLap(
    rows.map((r) => [
      r.lap ?? 0,
      {
        lat: r.latitude as number,
        lng: r.longitude as number,
        speed: r.speed as number,
        time: r.timestamp,
      },
    ]),
  );
}

export function getTrackPath(
  id: string,
  lap?: Lap,
  sector?: string | null,
  subSector?: string | null,
): Promise<TrackPath[]> {
  return firstOf([
    () => _getTrackPathFromAligned(id, lap, sector, subSector),
    () => _getTrackPathFromResampled(id, lap, sector, subSector),
    () => _getTrackPathFromRaw(id, lap, sector, subSector),
  ]);
}

export function getReferenceTrackPath(
  id: string,
  lap?: Lap,
  sector?: string | null,
  subSector?: string | null,
): Promise<TrackPath[]> {
  return firstOf([
    () => _getTrackPathFromResampled(id, lap, sector, subSector),
    () => _getTrackPathFromRaw(id, lap, sector, subSector),
  ]);
}
