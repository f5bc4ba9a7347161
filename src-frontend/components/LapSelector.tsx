// The row of lap buttons, "All Laps" first, shared by the session page's tabs and the video panel.
import clsx from 'clsx';
import type { LapRecord } from '../api/sessionTypes';
import { formatLapTime } from './format';

export interface LapSelectorProps {
  laps: LapRecord[];
  selectedLap: number | undefined;
  onAllLaps: () => void;
  onLap: (lap: number) => void;
}

export function LapSelector({ laps, selectedLap, onAllLaps, onLap }: LapSelectorProps) {
  return (
    <div className="lap-selector">
      <button
        type="button"
        className={clsx('lap-btn', selectedLap === undefined && 'active')}
        onClick={onAllLaps}
      >
        All Laps
      </button>
      {laps.map((lap) => (
        <button
          type="button"
          key={lap.lap_number}
          className={clsx(
            'lap-btn',
            lap.lap_number === selectedLap && 'active',
            lap.is_best && 'best',
          )}
          onClick={() => onLap(lap.lap_number)}
        >
          L{lap.lap_number} <span className="lap-time">{formatLapTime(lap.lap_time)}</span>
        </button>
      ))}
    </div>
  );
}
