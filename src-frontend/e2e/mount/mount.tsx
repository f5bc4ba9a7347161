// A page for the browser tests that mounts the track map and the findings panel alone, with
// the props a test hands to window.__mount; the panel's requests go to the fake service. The
// telemetry chart too, alone, through window.__chart.
import '../../styles/global.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { loadTokens } from '../../client/tokens';
import { TelemetryChart, type TelemetryChartProps } from '../../components/TelemetryChart';
import { TrackMap } from '../../components/trackMap/TrackMap';
import { FindingsPanel } from '../../components/findings/FindingsPanel';
import type { TrackMapProps } from '../../components/trackMap/trackMapTypes';
import type { AnalysisResult } from '../../api/analysisTypes';
import type { ChannelSeries } from '../../api/sessionTypes';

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
  createRoot(document.getElementById('root')!).render(
    <QueryClientProvider client={new QueryClient()}>
      <Host fixture={fixture} />
    </QueryClientProvider>,
  );
};

interface ChartSpec {
  channels: string[];
  rows: number;
  /** Varies the values, so that each spec makes new rows. */
  seed: number;
  benchmark: boolean;
}

// 100 Hz at about 40 m/s: 0.4 m and 10 ms per sample; the benchmark lap is 2 % slower.
function series(spec: ChartSpec, slower: number): ChannelSeries[] {
  return spec.channels.map((channel, c) => ({
    channel,
    unit: '',
    data: Array.from({ length: spec.rows }, (_, i) => ({
      distance: i * 0.4,
      time: i * 0.01 * slower,
      value: Math.sin(i / 50 + c + spec.seed) * 100 + c * 50,
    })),
  }));
}

// The chart in a container of fixed width; `redraw` renders it again with the same series, as
// the page does when something else on it changes.
let chartProps: TelemetryChartProps | undefined;
const chartRoot = createRoot(document.getElementById('chart')!);
const drawChart = () => chartRoot.render(<TelemetryChart {...chartProps!} />);
(window as unknown as { __chart: unknown }).__chart = {
  draw(spec: ChartSpec) {
    chartProps = {
      data: series(spec, 1),
      benchmarkData: spec.benchmark ? series(spec, 1.02) : [],
      benchmarkName: 'ref',
    };
    drawChart();
  },
  redraw: drawChart,
};
