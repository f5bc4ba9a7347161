import type { AnalysisResult } from '../../api/analysisTypes';
import { formatLapTimeSeconds } from './findingFormat';

const present = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export function AnalysisSummaryBar({ analysis }: { analysis: AnalysisResult }) {
  const stats: Array<[string, string]> = [];
  if (present(analysis.best_lap_time_s))
    stats.push(['Best Lap', formatLapTimeSeconds(analysis.best_lap_time_s)]);
  if (present(analysis.avg_lap_time_s))
    stats.push(['Avg Lap', formatLapTimeSeconds(analysis.avg_lap_time_s)]);
  if (present(analysis.total_potential_gain_s))
    stats.push(['Potential Gain', `${analysis.total_potential_gain_s.toFixed(2)}s`]);
  if (Array.isArray(analysis.laps_analysed) && analysis.laps_analysed.length > 0)
    stats.push(['Laps Analysed', analysis.laps_analysed.join(', ')]);
  if (analysis.reference_lap_number !== undefined && analysis.reference_lap_number !== null)
    stats.push(['Benchmark Lap', `L${analysis.reference_lap_number}`]);
  if (stats.length === 0) return null;
  return (
    <div className="analysis-summary-bar">
      {stats.map(([label, value]) => (
        <div className="analysis-stat" key={label}>
          <div className="analysis-stat-value">{value}</div>
          <div className="analysis-stat-label">{label}</div>
        </div>
      ))}
    </div>
  );
}
