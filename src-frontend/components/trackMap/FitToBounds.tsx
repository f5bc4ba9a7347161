// Children of the map that move the view; they draw nothing.
import { useEffect, useLayoutEffect } from 'react';
import { useMap } from 'react-leaflet';
import L from 'leaflet';
import type { FindingHighlight, LatLngPair } from './trackMapTypes';

type ZoomState = { _animatingZoom?: boolean; _onZoomTransitionEnd?: () => void };

// Leaflet drops a view change asked for while an animated zoom runs, so a fit asked for then (a
// finding shown while the first fit still zooms) waits for that zoom to end. Answers the clean-up.
function fitOnceIdle(map: L.Map, fit: () => void): () => void {
  if (!(map as unknown as ZoomState)._animatingZoom) {
    fit();
    return () => {};
  }
  map.once('zoomend', fit);
  return () => {
    map.off('zoomend', fit);
  };
}

export function FitToBounds({ bounds }: { bounds: [LatLngPair, LatLngPair] | null }) {
  const map = useMap();
  useEffect(() => {
    if (!bounds) return;
    return fitOnceIdle(map, () => map.fitBounds(bounds, { padding: [30, 30], animate: true }));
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
    return fitOnceIdle(map, () =>
      map.fitBounds(L.latLngBounds(highlight.points), {
        padding: [60, 60],
        animate: true,
        maxZoom: map.getZoom() + 2,
      }),
    );
  }, [map, highlights, selectedFindingId]);
  return null;
}

// Leaflet ends an animated zoom from a timer. When the map is removed mid-zoom (the user leaves
// the tab during a fit), that timer finds the panes gone and throws; ending the zoom while the
// panes still exist leaves the timer nothing to do. A layout effect's clean-up runs before the
// map container's own, which removes the map.
export function EndZoomOnUnmount() {
  const map = useMap();
  useLayoutEffect(
    () => () => {
      const zooming = map as unknown as ZoomState;
      if (zooming._animatingZoom) zooming._onZoomTransitionEnd?.();
    },
    [map],
  );
  return null;
}
