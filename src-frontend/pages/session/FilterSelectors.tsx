// Lap, sector and sub-sector buttons above the charts and the map.
import clsx from 'clsx';
import type { LapRecord, SectorHierarchy } from '../../api/sessionTypes';
import { formatLapTime } from '../../components/format';
import { isGenericSubSector } from '../../components/LapsTable';

export interface FilterSelectorsProps {
  laps: LapRecord[];
  sectorNames: string[];
  hierarchy: SectorHierarchy;
  selectedLap: number | undefined;
  selectedSector: string | undefined;
  selectedSubSector: string | undefined;
  onLap: (lap: number | undefined) => void;
  onSector: (sector: string | undefined) => void;
  onSubSector: (sector: string | undefined, subSector: string | undefined) => void;
}

export function FilterSelectors(props: FilterSelectorsProps) {
  const { laps, sectorNames, hierarchy, selectedLap, selectedSector, selectedSubSector } = props;
  const subSectors = Object.entries(hierarchy).flatMap(([sector, subs]) =>
    subs.filter((sub) => sub && !isGenericSubSector(sub)).map((sub) => ({ sector, sub })),
  );
  return (
    <div className="filter-selectors">
      <div className="lap-selector">
        <button
          type="button"
          className={clsx('lap-btn', selectedLap === undefined && 'active')}
          onClick={() => props.onLap(undefined)}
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
            onClick={() => props.onLap(lap.lap_number)}
          >
            L{lap.lap_number} <span className="lap-time">{formatLapTime(lap.lap_time)}</span>
          </button>
        ))}
      </div>
      {sectorNames.length > 0 && (
        <div className="sector-selector">
          <button
            type="button"
            className={clsx('lap-btn', selectedSector === undefined && 'active')}
            onClick={() => props.onSector(undefined)}
          >
            All Sectors
          </button>
          {sectorNames.map((name) => (
            <button
              type="button"
              key={name}
              className={clsx('lap-btn', name === selectedSector && 'active')}
              onClick={() => props.onSector(name)}
            >
              {name}
            </button>
          ))}
        </div>
      )}
      {subSectors.length > 0 && (
        <div className="sector-selector sub-sector-selector">
          <button
            type="button"
            className={clsx('lap-btn', selectedSubSector === undefined && 'active')}
            onClick={() => props.onSubSector(selectedSector, undefined)}
          >
            All Sub-Sectors
          </button>
          {subSectors.map(({ sector, sub }, i) => (
            <button
              type="button"
              key={i}
              className={clsx('lap-btn', sub === selectedSubSector && 'active')}
              onClick={() => props.onSubSector(sector, sub)}
            >
              {sub}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
