// The choice among a session's saved runs, shown when there are several.
import type { AnalysisResult } from '../../api/analysisTypes';
import { runKey, runLabel } from './analysisRuns';

interface Props {
  runs: AnalysisResult[];
  selectedKey: string | null;
  onRun: (run: AnalysisResult) => void;
}

export function AnalysisRunSelector({ runs, selectedKey, onRun }: Props) {
  return (
    <div className="analysis-selector">
      <label htmlFor="analysis-run">Analysis Run:</label>
      <select
        id="analysis-run"
        value={selectedKey ?? ''}
        onChange={(e) => {
          const run = runs.find((r) => runKey(r) === e.currentTarget.value);
          if (run) onRun(run);
        }}
      >
        {runs.map((run, i) => (
          <option key={runKey(run)} value={runKey(run)}>
            {runLabel(run, i, runs.length)}
          </option>
        ))}
      </select>
      <span className="analysis-count">{runs.length} analyses saved</span>
    </div>
  );
}
