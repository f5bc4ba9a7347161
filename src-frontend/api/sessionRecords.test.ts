import { describe, expect, it } from 'vitest';
import resampled from './fixtures/resampledLaps.json';
import {
  columnarToRows,
  mapSessionDetail,
  mapSessionSummary,
  resampledElapsedTimes,
} from './sessionRecords';
import { channelUnit, type ResampledPoint, type ServiceSessionRecord } from './sessionTypes';

describe('columnarToRows', () => {
  it.each([
    ['no keys', {}, []],
    [
      'equal columns',
      { t: [1, 2], v: [5, 6] },
      [
        { t: 1, v: 5 },
        { t: 2, v: 6 },
      ],
    ],
    [
      'a shorter later column leaves its key out of the last rows',
      { t: [1, 2, 3], v: [5] },
      [{ t: 1, v: 5 }, { t: 2 }, { t: 3 }],
    ],
    ['the first column sets the row count', { t: [1], v: [5, 6, 7] }, [{ t: 1, v: 5 }]],
    ['nulls stay values', { t: [1], lap: [null] }, [{ t: 1, lap: null }]],
  ])('%s', (_, columns, rows) => {
    expect(columnarToRows(columns)).toEqual(rows);
  });
});

describe('resampledElapsedTimes', () => {
  it('times each lap in station order by distance over mean speed, slow steps adding nothing', () => {
    const points = resampled.points as ResampledPoint[];
    const elapsed = resampledElapsedTimes(points);
    expect(points.map((p) => elapsed.get(p))).toEqual(resampled.elapsed);
  });

  it('gives a lone point and an empty list nothing to add', () => {
    const point = { station_s: 3, distance_travelled: 9 } as ResampledPoint;
    expect(resampledElapsedTimes([point]).get(point)).toBe(0);
    expect(resampledElapsedTimes([]).size).toBe(0);
  });
});

const record = (fields: Partial<ServiceSessionRecord>): ServiceSessionRecord => ({
  id: 's1',
  ...fields,
});

describe('mapSessionSummary and mapSessionDetail', () => {
  it.each([
    ['session_name wins', { session_name: 'Quali', filename: 'run.vbo' }, 'Quali'],
    [
      'an empty name falls back to the file without ".vbo"',
      { session_name: '', filename: 'RUN2.VBO' },
      'RUN2',
    ],
    ['only one ".vbo" goes', { filename: 'a.vbo.vbo' }, 'a.vbo'],
    [
      'a logger file keeps its whole name',
      { session_name: '', filename: 'morning.xrk' },
      'morning.xrk',
    ],
    ['neither: the empty text', {}, ''],
  ])('name: %s', (_, fields, name) => {
    expect(mapSessionSummary(record(fields)).name).toBe(name);
  });

  it('fills the fixed fields and keeps the optional ones only when present', () => {
    const session = mapSessionSummary(
      record({
        owner_user_id: 'u1',
        filename: 'x.vbo',
        uploaded_at: '2026-03-14T10:00:00Z',
        circuit_id: 'C1',
        reference_lap: 0,
        brake_channel: null,
      }),
    );
    expect(session).toEqual({
      id: 's1',
      owner_user_id: 'u1',
      name: 'x',
      track_name: '',
      car: '',
      date: '2026-03-14T10:00:00Z',
      created_at: '2026-03-14T10:00:00Z',
      updated_at: '2026-03-14T10:00:00Z',
      status: 'ready',
      vbo_file_name: 'x.vbo',
      circuit_id: 'C1',
      has_analysis: false,
      reference_lap: 0,
    });
    expect(mapSessionSummary(record({})).owner_user_id).toBe('');
  });

  it('takes the car and the track name the service gives; anything else reads as none', () => {
    expect(mapSessionSummary(record({ car: 'MX-5', track_name: 'Spa' }))).toMatchObject({
      car: 'MX-5',
      track_name: 'Spa',
    });
    expect(
      mapSessionSummary(record({ car: null, track_name: 7 as unknown as string })),
    ).toMatchObject({ car: '', track_name: '' });
  });

  it.each([
    [
      ['speed', 'latitude', 'gear', 'speed'],
      ['speed', 'gear', 'speed'],
    ],
    [
      ['Logger RPM', 'rpm', 'brake_pct', 'air_temp'],
      ['rpm', 'air_temp'],
    ],
    [undefined, []],
  ])('channels %j become %j', (available, channels) => {
    const detail = mapSessionDetail(record({ channels: available ? { available } : undefined }));
    expect(detail.channels).toEqual(channels);
    expect(mapSessionSummary(record({ channels: { available: ['speed'] } }))).not.toHaveProperty(
      'channels',
    );
  });
});

describe('channelUnit', () => {
  it.each([
    ['speed', 'm/s'],
    ['coolant_temp', '°C'],
    ['gear', ''],
    ['latitude', ''],
    ['constructor', ''],
  ])('%s: %j', (key, unit) => {
    expect(channelUnit(key)).toBe(unit);
  });
});
