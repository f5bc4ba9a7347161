import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { ALIGNMENT_SKIPPED } from './processing';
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
  world.service.sessions.addSession({ id: 'S' });
  world.service.sessions.addSession({ id: 'R' });
});

describe('the re-processing pipeline', () => {
  it('without a reference asks exactly four stages, the context named per stage', async () => {
    const result = await sessionsApi.triggerProcessingPipeline('S', {
      smoothing_context: 'lap_comparison',
      throttle_channel: 'throttle_pct',
    });
    expect(world.lines()).toEqual([
      'POST /telemetry/sessions/S/process/gg-smoothing?context=lap_comparison',
      'POST /telemetry/sessions/S/process/position-interpolation?context=lap_comparison',
      'POST /telemetry/sessions/S/calculate?smoothing_context=lap_comparison&throttle_channel=throttle_pct',
      'POST /telemetry/sessions/S/calculate/driver-skill?smoothing_context=lap_comparison&throttle_channel=throttle_pct',
    ]);
    expect(world.service.log.every((e) => e.bodyText === '')).toBe(true);
    expect(result).toEqual({
      ggSmoothing: { rows_processed: 1200 },
      interpolation: { rows_processed: 800 },
      metrics: { count: 42 },
      driverSkill: { total_groups: 3 },
      errors: [],
    });
  });

  it('another session as reference: its smoothing and interpolation, then the alignment', async () => {
    const result = await sessionsApi.triggerProcessingPipeline('S', {
      circuit_id: 'C 1',
      smoothing_context: 'driving_style',
      reference_session_id: 'R',
      reference_lap: 4,
      brake_channel: 'brake_pressure',
    });
    expect(world.lines()).toEqual([
      'POST /telemetry/sessions/S/process/gg-smoothing?context=driving_style',
      'POST /telemetry/sessions/R/process/gg-smoothing?context=driving_style',
      'POST /telemetry/sessions/R/process/position-interpolation?context=driving_style',
      'POST /telemetry/sessions/S/process/position-interpolation?context=driving_style',
      'POST /telemetry/process/alignment',
      'POST /telemetry/sessions/S/calculate?reference_session_id=R&reference_lap=4&smoothing_context=driving_style&brake_channel=brake_pressure',
      'POST /telemetry/sessions/S/calculate/driver-skill?reference_session_id=R&reference_lap=4&smoothing_context=driving_style&brake_channel=brake_pressure',
    ]);
    expect(world.service.log[4].bodyText).toBe(
      JSON.stringify({
        circuit_id: 'C 1',
        reference_session_id: 'R',
        reference_lap: 4,
        target_session_ids: ['S'],
        smoothing_context: 'driving_style',
      }),
    );
    expect(result.alignment).toEqual({ total_rows: 640 });
    expect(result.errors).toEqual([]);
  });

  it('the session as its own reference: no reference stages, alignment with lap 1 and no context', async () => {
    await sessionsApi.triggerProcessingPipeline('S', {
      circuit_id: 'C1',
      reference_session_id: 'S',
    });
    expect(world.lines()).toEqual([
      'POST /telemetry/sessions/S/process/gg-smoothing',
      'POST /telemetry/sessions/S/process/position-interpolation',
      'POST /telemetry/process/alignment',
      'POST /telemetry/sessions/S/calculate?reference_session_id=S',
      'POST /telemetry/sessions/S/calculate/driver-skill?reference_session_id=S',
    ]);
    expect(world.service.log[2].body).toEqual({
      circuit_id: 'C1',
      reference_session_id: 'S',
      reference_lap: 1,
      target_session_ids: ['S'],
    });
  });

  it('a reference without a circuit skips the alignment with its text', async () => {
    const result = await sessionsApi.triggerProcessingPipeline('S', { reference_session_id: 'S' });
    expect(world.lines()).not.toContain('POST /telemetry/process/alignment');
    expect(result.errors).toEqual([ALIGNMENT_SKIPPED]);
    expect(result).not.toHaveProperty('alignment');
  });

  it('failed steps become texts in step order and every later step still runs', async () => {
    world.service.failNext('/telemetry/sessions/S/process/gg-smoothing', 500, {
      body: { message: 'Smoother is down' },
    });
    world.service.failNext('/telemetry/sessions/R/process/position-interpolation', 422, {
      body: { message: 'No GPS' },
    });
    world.service.failNext('/telemetry/process/alignment', 500);
    world.service.failNext('/telemetry/sessions/S/calculate/driver-skill', 403, {
      body: { message: 'Not yours' },
    });
    const result = await sessionsApi.triggerProcessingPipeline('S', {
      circuit_id: 'C1',
      reference_session_id: 'R',
    });
    expect(result.errors).toEqual([
      'G-G smoothing failed: Smoother is down',
      'Position interpolation (reference session) failed: No GPS',
      'Position alignment failed: Request failed with status 500',
      'Driver skill calculation failed: Not yours',
    ]);
    expect(Object.keys(result).sort()).toEqual(['errors', 'interpolation', 'metrics']);
    expect(world.lines()).toHaveLength(7);
  });

  it('a failure that is no service error is written as text', async () => {
    const forward = world.shell.handler;
    world.shell.handler = () => ({ networkError: 'request to service failed: refused' });
    try {
      const result = await sessionsApi.triggerProcessingPipeline('S', {});
      expect(result.errors).toHaveLength(4);
      expect(result.errors[0]).toMatch(/^G-G smoothing failed: .*refused/);
    } finally {
      world.shell.handler = forward;
    }
  });
});
