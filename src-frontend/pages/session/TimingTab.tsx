// The "Timing" tab: the laps table, or why there is none, and the administrators' facts.
import type { LapRecord } from '../../api/sessionTypes';
import type { BenchmarkLap } from '../../components/benchmarkLaps';
import { LapsTable } from '../../components/LapsTable';
import { AdminDebugPanel, benchmarkText } from './AdminDebugPanel';

interface Props {
  validLaps: LapRecord[];
  sectorNames: string[];
  committed: BenchmarkLap | null;
  pending: BenchmarkLap | null;
  benchmarkLaps: LapRecord[];
  dirty: boolean;
  dataVersion: number;
  isAdmin: boolean;
}

export function TimingTab(props: Props) {
  const { validLaps, committed, pending } = props;
  return (
    <div className="timing-panel">
      {validLaps.length === 0 ? (
        <div className="empty-state">
          <h3>No Lap Data</h3>
          <p>
            Lap timing data is not available. Associate this session with a circuit to enable lap
            detection.
          </p>
        </div>
      ) : (
        <LapsTable laps={validLaps} benchmarkLap={committed} benchmarkLaps={props.benchmarkLaps} />
      )}
      {props.isAdmin && (
        <AdminDebugPanel
          lines={[
            '🔧 Debug (Timing)',
            `Laps: ${validLaps.length} (after outlier filter) | Sectors: ${props.sectorNames.join(', ') || 'none'}`,
            `Lap times: ${validLaps.map((l) => `L${l.lap_number}=${l.lap_time}ms`).join(', ')}`,
            `Committed benchmark: ${benchmarkText(committed)}`,
            `Pending benchmark: ${benchmarkText(pending)}`,
            `Dirty: ${props.dirty} | DataVersion: ${props.dataVersion}`,
          ]}
        />
      )}
    </div>
  );
}
