// The refresh over a stand-in for the remote service's replies (sessionsApi calls answer canned
// results); the Chromium test runs the same road against the fake service.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiError } from '../../client/apiClient';
import { useProgressStore } from '../../client/progressStore';
import { wsClient } from '../../client/wsClient';
import { sessionsApi } from '../../api/sessionsApi';
import type { BenchmarkLap } from '../../components/benchmarkLaps';
import { benchmarkFromRecord, isBenchmarkDirty, refreshBenchmark } from './benchmarkRefresh';

const bench = (fields: Partial<BenchmarkLap> = {}): BenchmarkLap => ({
  session_id: 'b1',
  session_name: 'Pro',
  lap_number: 3,
  throttle_channel: undefined,
  brake_channel: undefined,
  ...fields,
});

describe('isBenchmarkDirty', () => {
  it.each([
    ['both absent', null, null, false],
    ['the same lap', bench(), bench({ session_name: 'other name' }), false],
    ['one absent', bench(), null, true],
    ['the other absent', null, bench(), true],
    ['another lap', bench({ lap_number: 4 }), bench(), true],
    ['only the throttle channel changed', bench({ throttle_channel: 'thr' }), bench(), true],
    ['only the brake channel changed', bench({ brake_channel: 'brk' }), bench(), true],
  ])('%s → %s', (_n, pending, committed, dirty) => {
    expect(isBenchmarkDirty(pending, committed)).toBe(dirty);
  });
});

describe('benchmarkFromRecord', () => {
  it('names the reference session by its id and takes lap 1 when none is given', () => {
    expect(benchmarkFromRecord({ reference_session_id: 'r9', brake_channel: 'b' })).toEqual({
      session_id: 'r9',
      session_name: 'r9',
      lap_number: 1,
      throttle_channel: undefined,
      brake_channel: 'b',
    });
    expect(benchmarkFromRecord({})).toBeNull();
  });
});

describe('refreshBenchmark', () => {
  let pipeline: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    vi.spyOn(wsClient, 'ensureConnected').mockRejectedValue(new Error('no socket'));
    pipeline = vi
      .spyOn(sessionsApi, 'triggerProcessingPipeline')
      .mockResolvedValue({ errors: ['Alignment failed: x'] });
  });
  afterEach(() => vi.restoreAllMocks());

  it('clones this session when it is its own benchmark and passes the clone', async () => {
    vi.spyOn(sessionsApi, 'cloneSession').mockResolvedValue({ session_id: 'clone-1' });
    const outcome = await refreshBenchmark('s1', 'spa', bench({ session_id: 's1' }));
    expect(outcome).toEqual({ warnings: ['Alignment failed: x'], ran: true });
    expect(pipeline).toHaveBeenCalledWith('s1', {
      circuit_id: 'spa',
      reference_session_id: 'clone-1',
      reference_lap: 3,
      throttle_channel: undefined,
      brake_channel: undefined,
    });
    expect(useProgressStore.getState().processing.s1).toBeUndefined();
  });

  it.each([
    [apiError('Quota reached', 429), 'Quota reached'],
    [new Error('offline'), 'offline'],
    ['odd', 'odd'],
  ])('stops before the pipeline when the clone fails (%o)', async (failure, message) => {
    vi.spyOn(sessionsApi, 'cloneSession').mockRejectedValue(failure);
    const outcome = await refreshBenchmark('s1', undefined, bench({ session_id: 's1' }));
    expect(outcome).toEqual({
      warnings: [`Clone failed: ${message}. Cannot use same session as reference without cloning.`],
      ran: false,
    });
    expect(pipeline).not.toHaveBeenCalled();
  });

  it('runs without a reference when no benchmark is chosen', async () => {
    await refreshBenchmark('s1', undefined, null);
    expect(pipeline.mock.calls[0][1]).toEqual({
      circuit_id: undefined,
      reference_session_id: undefined,
      reference_lap: undefined,
      throttle_channel: undefined,
      brake_channel: undefined,
    });
  });

  it('ignores a pipeline that throws and keeps the data version', async () => {
    pipeline.mockRejectedValue(new Error('boom'));
    expect(await refreshBenchmark('s1', undefined, bench())).toEqual({ warnings: [], ran: false });
  });
});
