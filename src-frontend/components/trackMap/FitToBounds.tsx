// Children of the map that move the view; they draw nothing.
import { useEffect } from 'react';
import { useMap } from 'react-leaflet';
import L from 'leaflet';
import type { FindingHighlight, LatLngPair } from './trackMapTypes';

export function FitToBounds({ bounds }: { bounds: [LatLngPair, LatLngPair] | null }) {
  const map = useMap();
  useEffect(() => {
    if (bounds) map.fitBounds(bounds, { padding: [30, 30], animate: true });
  }, [map, bounds]);
  return null;
}

export function FitToHighlight({
  highlights,
  selectedFindingId,
}: {
  highlights: FindingHighlight[];
  selectedFindingId?: string | null;
}) {
  const map = useMap();
  useEffect(() => {
    if (!selectedFindingId) return;
    const highlight = highlights.find((h) => h.findingId === selectedFindingId);
    if (!highlight || highlight.points.length === 0) return;
    map.fitBounds(L.latLngBounds(highlight.points), {
      padding: [60, 60],
      animate: true,
      maxZoom: map.getZoom() + 2,
    });
  }, [map, highlights, selectedFindingId]);
  return null;
}
