// The lap, sector and sub-sector buttons above the videos; each seeks both videos.
import type { LapRecord } from '../../api/sessionTypes';
import { LapSelector } from '../LapSelector';
import { SelectionRow } from '../SelectionRow';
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
        <SelectionRow
          className="sector-selector"
          allLabel="All Sectors"
          allActive={selection.sector === undefined}
          onAll={panel.allSectors}
          choices={sectorNames.map((name, index) => ({
            key: index,
            label: name,
            active: selection.sector === index,
            onClick: () => panel.sectorClick(index),
          }))}
        />
      )}
      {subSectorButtons.length > 0 && (
        <SelectionRow
          className="sector-selector sub-sector-selector"
          allLabel="All Sub-Sectors"
          allActive={selection.subSector === undefined}
          onAll={panel.allSubSectors}
          choices={subSectorButtons.map(({ sector, name }, i) => ({
            key: i,
            label: name,
            active: selection.subSector === name,
            onClick: () => panel.subSectorClick(name, sector),
          }))}
        />
      )}
    </div>
  );
}
