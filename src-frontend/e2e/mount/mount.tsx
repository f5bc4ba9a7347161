// A page for the browser tests that mounts the track map and the findings panel alone, with
// the props a test hands to window.__mount; the panel's requests go to the fake service.
import '../../styles/global.css';
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { loadTokens } from '../../client/tokens';
import { TrackMap } from '../../components/trackMap/TrackMap';
import { FindingsPanel } from '../../components/findings/FindingsPanel';
import type { TrackMapProps } from '../../components/trackMap/trackMapTypes';
import type { AnalysisResult } from '../../api/analysisTypes';

interface Fixture extends TrackMapProps {
  analysis: AnalysisResult;
  sessionId: string;
  videoFileMap: Record<string, string>;
  /** The address the host gives a clip whose file the user locates. */
  locatedUrl: string;
}

function Host({ fixture }: { fixture: Fixture }) {
  const [selected, setSelected] = useState(fixture.selectedFindingId ?? null);
  const [videoFileMap, setVideoFileMap] = useState(fixture.videoFileMap);
  return (
    <div style={{ padding: 16 }}>
      <TrackMap
        paths={fixture.paths}
        markers={fixture.markers}
        highlights={fixture.highlights}
        selectedFindingId={selected}
      />
      <FindingsPanel
        analysis={fixture.analysis}
        sessionId={fixture.sessionId}
        videoFileMap={videoFileMap}
        onMapVideoFile={(key) => setVideoFileMap((map) => ({ ...map, [key]: fixture.locatedUrl }))}
        onShowOnMap={setSelected}
      />
    </div>
  );
}

const w = window as unknown as { __mount?: (fixture: Fixture) => Promise<void> };
w.__mount = async (fixture) => {
  await loadTokens();
  createRoot(document.getElementById('root')!).render(<Host fixture={fixture} />);
};
