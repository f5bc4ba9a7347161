// Lap, sector and sub-sector buttons above the charts and the map.
import clsx from 'clsx';
import type { LapRecord, SectorHierarchy } from '../../api/sessionTypes';
import { LapSelector } from '../../components/LapSelector';
import { isGenericSubSector } from '../../components/format';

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
      <LapSelector
        laps={laps}
        selectedLap={selectedLap}
        onAllLaps={() => props.onLap(undefined)}
        onLap={props.onLap}
      />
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
