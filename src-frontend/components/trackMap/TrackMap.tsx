// The session's laps, the benchmark lap, transitions and finding stretches on a planar map
// without tiles. Service texts reach Leaflet only as React text in tooltips or escaped in icons.
import { useMemo } from 'react';
import L from 'leaflet';
import {
  CircleMarker,
  LayerGroup,
  LayersControl,
  MapContainer,
  Marker,
  Polyline,
  Tooltip,
} from 'react-leaflet';
import { EndZoomOnUnmount, FitToBounds, FitToHighlight } from './FitToBounds';
import { TrackMapLegend } from './TrackMapLegend';
import {
  LAP_COLORS,
  MAP_BACKGROUND,
  REFERENCE_COLOR,
  capitalise,
  driverLabel,
  lapAnnotations,
  partitionPaths,
  pathBounds,
  phaseColor,
  phaseLabel,
  referenceLabel,
  severityColor,
  transitionPairs,
  type TransitionPair,
} from './mapStyle';
import {
  cornerLabelIcon,
  directionArrowIcon,
  endMarkerIcon,
  pulseDotIcon,
  pulseRingIcon,
  startMarkerIcon,
} from './markerIcons';
import type { TrackPath } from '../../api/sessionTypes';
import type { FindingHighlight, MapTransitionMarker, TrackMapProps } from './trackMapTypes';

const NO_MARKERS: MapTransitionMarker[] = [];

function linePositions(path: TrackPath): [number, number][] {
  return path.points.map((p) => [p.lat, p.lng]);
}
const NO_HIGHLIGHTS: FindingHighlight[] = [];
const TIP = { fontSize: 12, lineHeight: 1.4 };

export function TrackMap({
  paths,
  markers = NO_MARKERS,
  highlights = NO_HIGHLIGHTS,
  selectedFindingId,
}: TrackMapProps) {
  const bounds = useMemo(() => pathBounds(paths), [paths]);
  const { driver, reference } = useMemo(() => partitionPaths(paths), [paths]);
  const annotations = useMemo(() => lapAnnotations(driver), [driver]);
  const selected = useMemo(
    () => highlights.find((h) => h.findingId === selectedFindingId),
    [highlights, selectedFindingId],
  );
  const pairs = useMemo(
    () => transitionPairs(selected, driver, reference),
    [selected, driver, reference],
  );
  // The lines' point lists made once per set of paths: a new list on every render would have
  // Leaflet project and draw every line again.
  const driverLines = useMemo(() => driver.map(linePositions), [driver]);
  const referenceLines = useMemo(() => reference.map(linePositions), [reference]);
  const driverMarkers = useMemo(() => markers.filter((m) => !m.isReference), [markers]);
  const referenceMarkers = useMemo(() => markers.filter((m) => m.isReference), [markers]);

  if (!bounds) {
    return (
      <div className="empty-state">
        <p>No track path data available for this session.</p>
      </div>
    );
  }

  return (
    <div>
      <div className="track-map-container" style={{ height: 500, background: MAP_BACKGROUND }}>
        <MapContainer
          crs={L.CRS.Simple}
          // One unit is a metre of a resampled path, and zoom 0 one pixel per unit: a whole
          // circuit needs zooms below 0, where the map would otherwise stop.
          minZoom={-8}
          bounds={bounds}
          boundsOptions={{ padding: [30, 30] }}
          zoomSnap={0.25}
          zoomDelta={0.5}
          attributionControl={false}
          style={{ width: '100%', height: '100%', background: MAP_BACKGROUND }}
        >
          <EndZoomOnUnmount />
          <FitToBounds bounds={bounds} />
          <FitToHighlight highlights={highlights} selectedFindingId={selectedFindingId} />
          {driver.map((path, i) => (
            <Polyline
              key={`d-${i}-${path.lap_number}`}
              positions={driverLines[i]}
              pathOptions={{ color: LAP_COLORS[i % LAP_COLORS.length], weight: 2.5, opacity: 0.85 }}
            >
              <Tooltip sticky>{driverLabel(path)}</Tooltip>
            </Polyline>
          ))}
          {reference.map((path, i) => (
            <Polyline
              key={`r-${i}-${path.lap_number}`}
              positions={referenceLines[i]}
              pathOptions={{ color: REFERENCE_COLOR, weight: 2, opacity: 0.7, dashArray: '8 4' }}
            >
              <Tooltip sticky>{referenceLabel(path)}</Tooltip>
            </Polyline>
          ))}
          <LayersControl position="topright">
            {annotations.length > 0 && (
              <LayersControl.Overlay checked name="Start / End / Direction">
                <LayerGroup>
                  {annotations.map((a) => (
                    <LayerGroup key={a.key}>
                      <Marker position={a.start} icon={startMarkerIcon}>
                        <Tooltip>
                          <span style={{ fontSize: 12 }}>
                            <b>Start</b> — {a.label}
                          </span>
                        </Tooltip>
                      </Marker>
                      <Marker position={a.end} icon={endMarkerIcon}>
                        <Tooltip>
                          <span style={{ fontSize: 12 }}>
                            <b>End</b> — {a.label}
                          </span>
                        </Tooltip>
                      </Marker>
                      <Marker position={a.arrowAt} icon={directionArrowIcon(a.heading, a.color)}>
                        <Tooltip>
                          <span style={{ fontSize: 12 }}>Direction of travel</span>
                        </Tooltip>
                      </Marker>
                    </LayerGroup>
                  ))}
                </LayerGroup>
              </LayersControl.Overlay>
            )}
            {driverMarkers.length > 0 && (
              <LayersControl.Overlay checked name="Driver Transitions">
                <LayerGroup>
                  {driverMarkers.map((m, i) => (
                    <TransitionCircle key={i} marker={m} />
                  ))}
                </LayerGroup>
              </LayersControl.Overlay>
            )}
            {referenceMarkers.length > 0 && (
              <LayersControl.Overlay checked name="Reference Transitions">
                <LayerGroup>
                  {referenceMarkers.map((m, i) => (
                    <TransitionCircle key={i} marker={m} />
                  ))}
                </LayerGroup>
              </LayersControl.Overlay>
            )}
            {highlights.length > 0 && (
              <LayersControl.Overlay checked name="AI Findings">
                <LayerGroup>
                  {highlights.map((h, i) => (
                    <HighlightLine
                      key={`${i}-${h.findingId}`}
                      highlight={h}
                      selected={h.findingId === selectedFindingId}
                    />
                  ))}
                  {selected?.cornerReference && selected.points.length > 0 && (
                    <Marker
                      position={selected.points[Math.floor(selected.points.length / 2)]}
                      icon={cornerLabelIcon(selected.cornerReference)}
                      interactive={false}
                    />
                  )}
                  {pairs.map((pair, i) => (
                    <TransitionPairMarks key={i} pair={pair} />
                  ))}
                </LayerGroup>
              </LayersControl.Overlay>
            )}
          </LayersControl>
        </MapContainer>
      </div>
      <TrackMapLegend
        driverTransitions={driverMarkers.length > 0}
        anyTransitions={markers.length > 0}
      />
    </div>
  );
}

function TransitionCircle({ marker }: { marker: MapTransitionMarker }) {
  const color = phaseColor(marker.toPhase);
  return (
    <CircleMarker
      center={[marker.lat, marker.lng]}
      radius={6}
      pathOptions={{
        color,
        weight: 2,
        fillColor: marker.isReference ? 'transparent' : color,
        fillOpacity: marker.isReference ? 0 : 0.9,
      }}
    >
      <Tooltip>
        <div style={TIP}>
          <b>{marker.scopeName}</b>
          {marker.isReference ? ' — Ref Lap ' : ' — Lap '}
          {marker.lapNumber}
          <br />
          {phaseLabel(marker.fromPhase)} → {phaseLabel(marker.toPhase)}
          <br />
          {Number(marker.speedAtTransition).toFixed(1)} m/s · {Number(marker.totalG).toFixed(2)}g
        </div>
      </Tooltip>
    </CircleMarker>
  );
}

function HighlightLine({
  highlight,
  selected,
}: {
  highlight: FindingHighlight;
  selected: boolean;
}) {
  return (
    <Polyline
      positions={highlight.points}
      pathOptions={{
        color: severityColor(highlight.severity),
        lineCap: 'round',
        weight: selected ? 8 : 5,
        opacity: selected ? 0.9 : 0.5,
      }}
    >
      <Tooltip sticky>
        <div style={{ fontSize: 12, maxWidth: 220, whiteSpace: 'normal' }}>
          <b>{highlight.title}</b>
          <br />
          {capitalise(String(highlight.severity ?? ''))}
          {highlight.cornerReference && (
            <>
              <br />
              <i>{highlight.cornerReference}</i>
            </>
          )}
        </div>
      </Tooltip>
    </Polyline>
  );
}

function TransitionPairMarks({ pair }: { pair: TransitionPair }) {
  const { reference: ref, color, driverAt, referenceAt, gap } = pair;
  const phases = `${phaseLabel(ref.from_phase)} → ${phaseLabel(ref.to_phase)}`;
  return (
    <>
      <Marker position={driverAt} icon={pulseDotIcon(color)}>
        <Tooltip>
          <div style={TIP}>
            <b>{ref.scope_name}</b>
            {ref.lap_number !== undefined && ` — Lap ${ref.lap_number}`}
            <br />
            {phases}
            <br />
            Driver: {Number(ref.driver_station_s).toFixed(0)}m
            {gap !== undefined && (
              <>
                <br />Δ {gap > 0 ? '+' : ''}
                {gap}m vs ref
              </>
            )}
          </div>
        </Tooltip>
      </Marker>
      {referenceAt && (
        <>
          <Marker position={referenceAt} icon={pulseRingIcon(color)}>
            <Tooltip>
              <div style={TIP}>
                <b>{ref.scope_name}</b> — Reference
                <br />
                {phases}
                <br />
                Reference: {Number(ref.reference_station_s).toFixed(0)}m
              </div>
            </Tooltip>
          </Marker>
          <Polyline
            positions={[driverAt, referenceAt]}
            pathOptions={{ color, weight: 2, opacity: 0.6, dashArray: '4 4' }}
          >
            <Tooltip sticky>
              <span style={{ fontSize: 11 }}>Gap: {Math.abs(gap ?? 0)}m</span>
            </Tooltip>
          </Polyline>
        </>
      )}
    </>
  );
}
