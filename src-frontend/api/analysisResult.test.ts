import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import {
  mapAnalysisResult,
  mapFinding,
  mapQuantifiedGain,
  mapVideoReference,
} from './analysisResult';

let warn: MockInstance<typeof console.warn>;
beforeEach(() => {
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => warn.mockRestore());

const titles = (reply: Record<string, unknown>) =>
  mapAnalysisResult(reply, 'S').findings.map((f) => f.title);
const finding = (title: string) => ({ title });

describe('finding the findings', () => {
  it.each([
    [
      'payload as JSON text with advice',
      { result_payload: JSON.stringify({ advice: [finding('a')] }) },
      ['a'],
    ],
    [
      'payload object with findings',
      { result_payload: { findings: [finding('a'), finding('b')] } },
      ['a', 'b'],
    ],
    [
      'payload advice before findings',
      { result_payload: { advice: [finding('a')], findings: [finding('b')] } },
      ['a'],
    ],
    ['results as a list', { results: [finding('r1'), finding('r2')] }, ['r1', 'r2']],
    ['results object with advice', { results: { advice: [finding('x')] } }, ['x']],
    ['top-level findings without payload or results', { findings: [finding('t')] }, ['t']],
    [
      'top-level advice before a results list',
      { advice: [finding('adv')], results: [finding('r')] },
      ['adv'],
    ],
    [
      'a results list before top-level findings',
      { results: [finding('r')], findings: [finding('t')] },
      ['r'],
    ],
    [
      'payload object without findings hides top-level findings',
      { result_payload: { note: 1 }, findings: [finding('t')] },
      [],
    ],
    [
      'payload before results',
      { result_payload: { advice: [finding('p')] }, results: [finding('r')] },
      ['p'],
    ],
    ['a findings value that is no list', { results: { findings: 'none' } }, []],
    ['nothing at all', {}, []],
  ])('%s', (_, reply, expected) => {
    expect(titles(reply as Record<string, unknown>)).toEqual(expected);
  });

  it('an empty payload list takes the inner results, the payload summary first, the inner gain where missing', () => {
    const result = mapAnalysisResult(
      {
        result_payload: {
          findings: [],
          executive_summary: 'Outer',
          results: {
            advice: [finding('inner')],
            executive_summary: 'Inner',
            total_potential_gain_s: 0.8,
            driver_name: 'Ada',
          },
        },
      },
      'S',
    );
    expect(result.findings.map((f) => f.title)).toEqual(['inner']);
    expect(result.executive_summary).toBe('Outer');
    expect(result.total_potential_gain_s).toBe(0.8);
    expect(result.driver_name).toBe('Ada');
  });

  it('field lookup: the top wins, else the source record', () => {
    const both = mapAnalysisResult(
      {
        driver_name: 'Top',
        results: { advice: [], driver_name: 'Inner', track_name: 'Spa', best_lap_time_s: '91' },
      },
      'S',
    );
    expect([both.driver_name, both.track_name, both.best_lap_time_s]).toEqual([
      'Top',
      'Spa',
      undefined,
    ]);
  });

  it('a payload text that is no JSON stays text, gives no findings and says so', () => {
    const reply: Record<string, unknown> = { result_payload: 'not json {' };
    expect(mapAnalysisResult(reply, 'S').findings).toEqual([]);
    expect(reply.result_payload).toBe('not json {');
    const lines = warn.mock.calls.map((c) => c[0]);
    expect(lines).toEqual([
      '[mapAnalysisResult] 0 findings parsed. Raw keys:',
      '[mapAnalysisResult] raw.result_payload type:',
      '[mapAnalysisResult] raw snapshot:',
    ]);
    expect(warn.mock.calls[1][1]).toBe('string');
  });

  it('parses a payload text in place and reports payload and results keys when empty', () => {
    const reply: Record<string, unknown> = {
      result_payload: '{"advice": [], "k": 1}',
      x: 'y'.repeat(3000),
    };
    mapAnalysisResult(reply, 'S');
    expect(reply.result_payload).toEqual({ advice: [], k: 1 });
    const byLine = Object.fromEntries(warn.mock.calls.map((c) => [c[0], c[1]]));
    expect(byLine['[mapAnalysisResult] payload keys:']).toEqual(['advice', 'k']);
    expect(byLine['[mapAnalysisResult] results keys:']).toEqual(['advice', 'k']);
    expect(byLine['[mapAnalysisResult] raw.result_payload type:']).toBe('object');
    expect((byLine['[mapAnalysisResult] raw snapshot:'] as string).length).toBe(2000);
  });
});

describe('the result record', () => {
  it.each([
    ['Completed', 'complete'],
    ['FAILED', 'error'],
    ['processing', 'running'],
    ['pending', 'pending'],
    ['success', 'complete'],
    ['weird', 'complete'],
    [undefined, 'complete'],
  ])('status %j maps to %s', (status, mapped) => {
    expect(mapAnalysisResult({ status }, 'S').status).toBe(mapped);
  });

  it('ids, session and times with their fall-backs', () => {
    vi.useFakeTimers({ now: new Date('2026-05-01T12:00:00Z'), toFake: ['Date'] });
    try {
      expect(mapAnalysisResult({ analysis_id: 77 }, 'S')).toMatchObject({
        id: '77',
        session_id: 'S',
        triggered_by: '',
        triggered_at: '2026-05-01T12:00:00.000Z',
      });
    } finally {
      vi.useRealTimers();
    }
    const full = mapAnalysisResult(
      { id: 'a1', session_id: 9, analysis_timestamp: 't0', completed_at: 5, triggered_by: 'u' },
      'S',
    );
    expect(full).toMatchObject({
      id: 'a1',
      session_id: '9',
      triggered_at: 't0',
      analysis_timestamp: 't0',
    });
    expect(full).not.toHaveProperty('completed_at');
  });
});

describe('findings', () => {
  it.each([
    [{ severity: 'HIGH' }, 'warning', undefined],
    [{ priority: 'medium' }, 'suggestion', 'medium'],
    [{ severity: 'catastrophic' }, 'info', undefined],
    [{ severity: 'Critical', priority: 'high' }, 'critical', 'high'],
    [{}, 'info', undefined],
  ])('%j: severity %s, priority %j', (fields, severity, priority) => {
    const mapped = mapFinding(fields, 0);
    expect(mapped.severity).toBe(severity);
    expect(mapped.priority).toBe(priority);
  });

  it('fills names from their alternatives and the place from the list', () => {
    expect(mapFinding({}, 3)).toEqual({
      id: 'finding-3',
      category: 'general',
      severity: 'info',
      title: 'Finding',
      description: '',
      quantified_gain: null,
    });
    expect(
      mapFinding(
        {
          advice_id: 12,
          area: 'braking',
          heading: 'Brake later',
          details: 'Turn 1',
          lap: 'three',
          lap_number: 3,
          turn: 5,
          section: 'T1',
          affected_segments: ['a'],
          supporting_data: ['x'],
        },
        0,
      ),
    ).toEqual({
      id: '12',
      category: 'braking',
      severity: 'info',
      title: 'Brake later',
      description: 'Turn 1',
      lap_reference: 3,
      corner_reference: 'T1',
      affected_sub_sectors: ['a'],
      quantified_gain: null,
    });
  });

  it('video references: index as id, avi times as start and end; unusable ones dropped', () => {
    expect(mapVideoReference({ avi_file_index: 2, avi_time: 41000 })).toEqual({
      video_file_id: '2',
      start_timestamp_ms: 41000,
      end_timestamp_ms: 0,
      label: '',
      description: '',
      avi_time: 41000,
      avi_file_index: 2,
    });
    expect(mapVideoReference({ label: 'no id' })).toBeNull();
    const dropped = mapFinding(
      {
        video_references: [{ label: 'x' }],
        benchmark_video_references: [{ video_file_id: 'v', segment_id: 7, sub_sector: 'T2' }],
      },
      0,
    );
    expect(dropped).not.toHaveProperty('video_references');
    expect(dropped.reference_video_references).toEqual([
      {
        video_file_id: 'v',
        start_timestamp_ms: 0,
        end_timestamp_ms: 0,
        label: '',
        description: '',
        scope_id: 'T2',
        sub_sector: 'T2',
      },
    ]);
  });

  it.each([
    ['a gain given as text', '0.4 s', null],
    [
      'no confidence',
      { estimated_gain_s: 0.4 },
      { estimated_gain_s: 0.4, confidence: 0, basis: '' },
    ],
    ['a gain without a number', { estimated_gain_s: '0.4', confidence: 0.9 }, null],
    ['a list', [0.4], null],
    [
      'whole',
      { estimated_gain_s: 0.25, confidence: 0.7, basis: 'sector 2' },
      { estimated_gain_s: 0.25, confidence: 0.7, basis: 'sector 2' },
    ],
  ])('%s', (_, gain, mapped) => {
    expect(mapQuantifiedGain(gain)).toEqual(mapped);
  });
});
