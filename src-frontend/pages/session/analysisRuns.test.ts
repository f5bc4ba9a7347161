import { describe, expect, it } from 'vitest';
import type { AnalysisResult } from '../../api/analysisTypes';
import { asStored, newestFirst, putRun, runKey, runLabel, runsAfterTrigger } from './analysisRuns';

const run = (id: string, fields: Partial<AnalysisResult> = {}): AnalysisResult => ({
  id,
  session_id: 's',
  status: 'complete',
  triggered_by: '',
  triggered_at: '',
  findings: [],
  ...fields,
});
const keys = (runs: AnalysisResult[]) => runs.map(runKey);

describe('analysis runs', () => {
  it('orders newest first by completed_at, else analysis_timestamp, undated last', () => {
    const runs = [
      run('a', { completed_at: '2026-03-01T10:00:00Z' }),
      run('b'),
      run('c', { analysis_timestamp: '2026-03-03T10:00:00Z' }),
      run('d', { completed_at: '2026-03-02T10:00:00Z', analysis_timestamp: '2026-03-09' }),
    ];
    expect(keys(newestFirst(runs))).toEqual(['c', 'd', 'a', 'b']);
    expect(keys(runs)).toEqual(['a', 'b', 'c', 'd']);
  });

  it('keys by the stored result id, else the run id', () => {
    expect(runKey(run('a', { persisted_result_id: 'r9' }))).toBe('r9');
    expect(runKey(run('a', { persisted_result_id: '' }))).toBe('a');
  });

  it.each([
    [run('x'), 0, 3, 'Run 3 — 0 findings'],
    [run('x', { findings: [{} as never] }), 2, 3, 'Run 1 — 1 finding'],
    [
      run('x', { findings: [{}, {}] as never, agent_model: 'coach-2' }),
      1,
      2,
      'Run 1 — 2 findings (coach-2)',
    ],
  ])('labels an undated run by its place: %#', (r, position, total, label) => {
    expect(runLabel(r, position, total)).toBe(label);
  });

  it('labels a dated run with the local date and time', () => {
    const when = '2026-03-01T10:00:00Z';
    expect(runLabel(run('x', { completed_at: when }), 0, 1)).toBe(
      `${new Date(when).toLocaleString()} — 0 findings`,
    );
  });

  it('puts a fetched run in the place of its key, or first', () => {
    const list = [run('a'), run('b')];
    expect(putRun(list, 'b', run('b', { executive_summary: 'full' }))[1].executive_summary).toBe(
      'full',
    );
    expect(keys(putRun(list, 'z', run('z')))).toEqual(['z', 'a', 'b']);
    expect(asStored(run('q', { findings: undefined as never }), 'k')).toMatchObject({
      persisted_result_id: 'k',
      findings: [],
    });
  });

  it('after a trigger: the listing with the new run in the newest place, else the run first', () => {
    const fresh = run('job-1', { findings: [{} as never] });
    const listed = [
      run('r1', { persisted_result_id: 'r1', completed_at: '2026-03-01' }),
      run('r2', { persisted_result_id: 'r2', completed_at: '2026-03-02' }),
    ];
    const after = runsAfterTrigger(fresh, listed, []);
    expect(keys(after.runs)).toEqual(['r2', 'r1']);
    expect(after.shown).toBe(after.runs[0]);
    expect(after.shown.findings).toHaveLength(1);
    const without = runsAfterTrigger(fresh, [], [run('old')]);
    expect(keys(without.runs)).toEqual(['job-1', 'old']);
    expect(runsAfterTrigger(fresh, null, []).shown).toBe(fresh);
  });
});
