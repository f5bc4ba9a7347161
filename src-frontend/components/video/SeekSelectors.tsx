// The lap, sector and sub-sector buttons above the videos; each seeks both videos.
import clsx from 'clsx';
import type { LapRecord } from '../../api/sessionTypes';
import { LapSelector } from '../LapSelector';
import type { DualVideo } from './useDualVideo';

export function SeekSelectors({ laps, panel }: { laps: LapRecord[]; panel: DualVideo }) {
  const { selection, sectorNames, subSectorButtons } = panel;
  return (
    <div className="filter-selectors" style={{ marginBottom: 16 }}>
      <LapSelector
        laps={laps}
        selectedLap={selection.lap}
        onAllLaps={panel.allLaps}
        onLap={panel.lapClick}
      />
      {sectorNames.length > 0 && (
        <div className="sector-selector">
          <button
            type="button"
            className={clsx('lap-btn', selection.sector === undefined && 'active')}
            onClick={panel.allSectors}
          >
            All Sectors
          </button>
          {sectorNames.map((name, index) => (
            <button
              type="button"
              key={index}
              className={clsx('lap-btn', selection.sector === index && 'active')}
              onClick={() => panel.sectorClick(index)}
            >
              {name}
            </button>
          ))}
        </div>
      )}
      {subSectorButtons.length > 0 && (
        <div className="sector-selector sub-sector-selector">
          <button
            type="button"
            className={clsx('lap-btn', selection.subSector === undefined && 'active')}
            onClick={panel.allSubSectors}
          >
            All Sub-Sectors
          </button>
          {subSectorButtons.map(({ sector, name }, i) => (
            <button
              type="button"
              key={i}
              className={clsx('lap-btn', selection.subSector === name && 'active')}
              onClick={() => panel.subSectorClick(name, sector)}
            >
              {name}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
