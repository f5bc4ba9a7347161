import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import points from './fixtures/channelPoints.json';
import { sessionsApi } from './sessionsApi';
import { startServiceWorld, type ServiceWorld } from './testing/serviceWorld';

let world: ServiceWorld;
beforeAll(async () => {
  world = await startServiceWorld();
});
afterAll(() => world.close());
beforeEach(() => {
  world.service.sessions.clear();
  world.clearLog();
  world.service.sessions.addSession({ id: 's1' });
});

const bulk = (data: Parameters<ServiceWorld['service']['sessions']['setBulk']>[1]) =>
  world.service.sessions.setBulk('s1', data);

describe('channel series', () => {
  it('from aligned points: smoothed values where present, nulls left out, times per lap', async () => {
    bulk({ aligned: points.resampled });
    const series = await sessionsApi.getChannelData('s1', ['speed', 'rpm', 'lateral_g', 'gear']);
    expect(series).toEqual([
      {
        channel: 'speed',
        unit: 'm/s',
        data: [
          { distance: 0, time: 0, value: 9 },
          { distance: 10, time: 1, value: 11 },
          { distance: 20, time: 2, value: 9 },
          { distance: 5, time: 0, value: 20 },
        ],
      },
      {
        channel: 'rpm',
        unit: 'rpm',
        data: [
          { distance: 0, time: 0, value: 5000 },
          { distance: 20, time: 2, value: 5200 },
          { distance: 5, time: 0, value: 4000 },
        ],
      },
      { channel: 'lateral_g', unit: 'g', data: [{ distance: 20, time: 2, value: 0.3 }] },
      { channel: 'gear', unit: '', data: [] },
    ]);
    expect(world.lines()).toEqual([
      'GET /telemetry/sessions/s1/position-resampled-aligned?flatten=true',
    ]);
  });

  it('a selection times from its own first point and an empty one gives empty series, no fallback', async () => {
    bulk({ aligned: points.resampled, data: points.raw });
    const [speed] = await sessionsApi.getChannelData('s1', ['speed'], 1, 'S1', 'b');
    expect(speed.data).toEqual([{ distance: 10, time: 0, value: 11 }]);
    const empty = await sessionsApi.getChannelData('s1', ['speed', 'rpm'], 1, 'S9');
    expect(empty.map((s) => s.data)).toEqual([[], []]);
    expect(world.lines()).toEqual([
      'GET /telemetry/sessions/s1/position-resampled-aligned?lap=1&flatten=true',
      'GET /telemetry/sessions/s1/position-resampled-aligned?lap=1&flatten=true',
    ]);
  });

  it('aligned failing: plain points; both failing: raw rows with distance from distance_x', async () => {
    bulk({ resampled: points.resampled.slice(0, 1), data: points.raw });
    const [plain] = await sessionsApi.getChannelData('s1', ['rpm'], 1);
    expect(plain.data).toEqual([{ distance: 0, time: 0, value: 5000 }]);
    bulk({ data: points.raw });
    const raw = await sessionsApi.getChannelData('s1', ['rpm', 'gear']);
    expect(raw).toEqual([
      {
        channel: 'rpm',
        unit: 'rpm',
        data: [
          { distance: 12, time: 100.5, value: 6000 },
          { distance: 0, time: 101, value: 6100 },
        ],
      },
      { channel: 'gear', unit: '', data: [{ distance: 0, time: 50, value: 3 }] },
    ]);
    expect(world.lines()).toEqual([
      'GET /telemetry/sessions/s1/position-resampled-aligned?lap=1&flatten=true',
      'GET /telemetry/sessions/s1/position-resampled?lap=1&flatten=true',
      'GET /telemetry/sessions/s1/position-resampled-aligned?flatten=true',
      'GET /telemetry/sessions/s1/position-resampled?flatten=true',
      'GET /telemetry/sessions/s1/data?flatten=true',
    ]);
  });

  it('a benchmark session skips the aligned source; the raw failure reaches the caller', async () => {
    bulk({ aligned: points.resampled });
    await expect(sessionsApi.getReferenceChannelData('s1', ['speed'], 0)).rejects.toMatchObject({
      status: 404,
    });
    expect(world.lines()).toEqual([
      'GET /telemetry/sessions/s1/position-resampled?lap=0&flatten=true',
      'GET /telemetry/sessions/s1/data?lap=0&flatten=true',
    ]);
  });
});

describe('track paths', () => {
  it('planar points from resampled data, by lap ascending, points without coordinates skipped', async () => {
    bulk({
      aligned: [
        {
          station_s: 0,
          distance_travelled: 0,
          lap_count: 3,
          speed: 8,
          distance_x: 7,
          distance_y: 8,
        },
        ...points.resampled,
      ],
    });
    expect(await sessionsApi.getTrackPath('s1')).toEqual([
      {
        lap_number: 1,
        points: [
          { lat: 2, lng: 1, speed: 9, distance: 0 },
          { lat: 4, lng: 3, speed: 11, distance: 10 },
        ],
      },
      { lap_number: 3, points: [{ lat: 8, lng: 7, speed: 8, distance: 0 }] },
    ]);
  });

  it('raw rows give degrees and times; a sector filter applies there too', async () => {
    bulk({ data: points.raw });
    expect(await sessionsApi.getReferenceTrackPath('s1', undefined, 'S1')).toEqual([
      { lap_number: 1, points: [{ lat: 50.0, lng: 5.8, speed: 25, time: 50 }] },
      { lap_number: 2, points: [{ lat: 50.1, lng: 5.9, speed: 30, time: 100.5 }] },
    ]);
  });
});
