// The Track Map tab: the map of the laps, transitions and finding stretches, and what it shows
// for administrators.
import type { SectorHierarchy, TrackPath } from '../../api/sessionTypes';
import { TrackMap } from '../../components/trackMap/TrackMap';
import type { FindingHighlight } from '../../components/trackMap/trackMapTypes';
import { AdminDebugPanel } from './AdminDebugPanel';
import type { TransitionMarker } from './sessionDerivations';
import { DEBOUNCE_MS } from './useSessionData';

export interface MapTabProps {
  paths: TrackPath[];
  markers: TransitionMarker[];
  highlights: FindingHighlight[];
  selectedFindingId: string | null;
  isAdmin: boolean;
  /** The administrators' line naming the selected lap, sector and sub-sector. */
  scopeLine: string;
  sectorHierarchy: SectorHierarchy;
}

export function MapTab(props: MapTabProps) {
  const { paths, markers, highlights, selectedFindingId } = props;
  return (
    <>
      <TrackMap
        paths={paths}
        markers={markers}
        highlights={highlights}
        selectedFindingId={selectedFindingId}
      />
      {props.isAdmin && <AdminDebugPanel lines={mapDebugLines(props)} />}
    </>
  );
}

function mapDebugLines(props: MapTabProps): string[] {
  const { paths, markers, highlights, selectedFindingId } = props;
  const hierarchy =
    Object.entries(props.sectorHierarchy)
      .map(([sector, subs]) => `${sector}→[${subs.join(',')}]`)
      .join(' | ') || 'none';
  const points = paths.reduce((n, path) => n + path.points.length, 0);
  const reference = markers.filter((m) => m.isReference).length;
  const selected = selectedFindingId ? ` | Selected: ${selectedFindingId}` : '';
  return [
    '🔧 Debug (Track Map)',
    props.scopeLine,
    `Hierarchy: ${hierarchy}`,
    `Path count: ${paths.length} | Total points: ${points}`,
    `Transition markers: ${markers.length} (driver: ${markers.length - reference}, ref: ${reference})`,
    `Finding highlights: ${highlights.length}${selected}`,
    `Data: React Query cached | Debounce: ${DEBOUNCE_MS}ms`,
  ];
}
