// The saved analysis runs of a session: their keys, order and labels, and the list changes that
// starting, completing and deleting a run make.
import type { AnalysisResult } from '../../api/analysisTypes';

/** A run's key: the stored result's id, else the run's own id. */
export function runKey(run: AnalysisResult): string {
  return run.persisted_result_id || run.id;
}

const stamp = (run: AnalysisResult) => run.completed_at || run.analysis_timestamp || '';

export function newestFirst(runs: AnalysisResult[]): AnalysisResult[] {
  return [...runs].sort((a, b) => stamp(b).localeCompare(stamp(a)));
}

/** The selector's label of the run at `position` of the list. */
export function runLabel(run: AnalysisResult, position: number, total: number): string {
  const when = run.completed_at || run.analysis_timestamp;
  const head = when ? new Date(when).toLocaleString() : `Run ${total - position}`;
  const count = run.findings?.length ?? 0;
  const model = run.agent_model ? ` (${run.agent_model})` : '';
  return `${head} — ${count} finding${count === 1 ? '' : 's'}${model}`;
}

/** The list with the run under `key` replaced by `run`, or with `run` first when none has it. */
export function putRun(runs: AnalysisResult[], key: string, run: AnalysisResult) {
  return runs.some((r) => runKey(r) === key)
    ? runs.map((r) => (runKey(r) === key ? run : r))
    : [run, ...runs];
}

/** A fetched result under the key it was asked by, with a findings list. */
export function asStored(result: AnalysisResult, key: string): AnalysisResult {
  return { ...result, persisted_result_id: key, findings: result.findings ?? [] };
}

/** After a run started here: the fresh listing, newest first, with the new run in the place
 * of the newest; without a listing, the new run ahead of the previous runs. */
export function runsAfterTrigger(
  run: AnalysisResult,
  listed: AnalysisResult[] | null,
  previous: AnalysisResult[],
): { runs: AnalysisResult[]; shown: AnalysisResult } {
  if (listed && listed.length > 0) {
    const ordered = newestFirst(listed);
    const shown = { ...run, persisted_result_id: runKey(ordered[0]) };
    return { runs: [shown, ...ordered.slice(1)], shown };
  }
  return { runs: [run, ...previous], shown: run };
}
