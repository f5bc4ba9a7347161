// Lap, sector and sub-sector buttons above the charts and the map.
import type { LapRecord, SectorHierarchy } from '../../api/sessionTypes';
import { LapSelector } from '../../components/LapSelector';
import { isGenericSubSector } from '../../components/format';
import { SelectionRow } from '../../components/SelectionRow';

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
        <SelectionRow
          className="sector-selector"
          allLabel="All Sectors"
          allActive={selectedSector === undefined}
          onAll={() => props.onSector(undefined)}
          choices={sectorNames.map((name) => ({
            key: name,
            label: name,
            active: name === selectedSector,
            onClick: () => props.onSector(name),
          }))}
        />
      )}
      {subSectors.length > 0 && (
        <SelectionRow
          className="sector-selector sub-sector-selector"
          allLabel="All Sub-Sectors"
          allActive={selectedSubSector === undefined}
          onAll={() => props.onSubSector(selectedSector, undefined)}
          choices={subSectors.map(({ sector, sub }, i) => ({
            key: i,
            label: sub,
            active: sub === selectedSubSector,
            onClick: () => props.onSubSector(sector, sub),
          }))}
        />
      )}
    </div>
  );
}
