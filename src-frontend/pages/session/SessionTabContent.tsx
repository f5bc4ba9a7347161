// The session page's open tab, drawn from the page's state.
import type { ChannelSeries, TelemetrySession } from '../../api/sessionTypes';
import { inDesktopShell } from '../../client/bridge';
import { DualVideoPanel } from '../../components/video/DualVideoPanel';
import { lazyNamed } from '../app/lazyPage';
import { AdminDebugPanel, orAll } from './AdminDebugPanel';
import { AnalysisTab } from './AnalysisTab';
import { BenchmarkTab } from './BenchmarkTab';
import { FilterSelectors } from './FilterSelectors';
import { TimingTab } from './TimingTab';
import { DEBOUNCE_MS } from './useSessionData';
import type { SessionDetailState } from './useSessionDetail';
import { VideoFolderControls } from './VideoFolderControls';

// The chart and map libraries are most of the page's script: fetched when their tab first shows.
const ChartsTab = lazyNamed(
  () => import('./ChartsTab'),
  (m) => m.ChartsTab,
);
const MapTab = lazyNamed(
  () => import('./MapTab'),
  (m) => m.MapTab,
);

const points = (list: ChannelSeries[]) => list.reduce((n, s) => n + s.data.length, 0);

export function SessionTabContent({
  session,
  state,
}: {
  session: TelemetrySession;
  state: SessionDetailState;
}) {
  const { data, selections, focus, isAdmin, completeLaps, videoTabProps } = state;
  const { committed, pending, dirty, selectedLap, selectedSector, selectedSubSector } = selections;
  const { tab } = focus;
  const selectors = completeLaps.length > 0 && (
    <FilterSelectors
      laps={completeLaps}
      sectorNames={data.sectorNames}
      hierarchy={data.sectorHierarchy}
      selectedLap={selectedLap}
      selectedSector={selectedSector}
      selectedSubSector={selectedSubSector}
      onLap={selections.chooseLap}
      onSector={selections.chooseSector}
      onSubSector={selections.chooseSubSector}
    />
  );
  const scopeLine = `Selected lap: ${orAll(selectedLap)} | Sector: ${orAll(selectedSector)} | Sub-Sector: ${orAll(selectedSubSector)}`;

  return (
    <div className="tab-content">
      {tab === 'benchmark' && (
        <BenchmarkTab
          sessionId={session.id}
          pending={pending}
          committed={committed}
          dirty={dirty}
          reprocessing={state.reprocessing}
          warnings={state.warnings}
          dataVersion={state.dataVersion}
          benchmarkLaps={data.benchmarkLaps}
          isAdmin={isAdmin}
          onPendingChange={selections.choosePending}
          onRefresh={() => void state.refresh()}
        />
      )}
      {tab === 'timing' && (
        <TimingTab
          validLaps={data.validLaps}
          sectorNames={data.sectorNames}
          committed={committed}
          pending={pending}
          benchmarkLaps={data.benchmarkLaps}
          dirty={dirty}
          dataVersion={state.dataVersion}
          isAdmin={isAdmin}
        />
      )}
      {tab === 'charts' && (
        <>
          {selectors}
          <ChartsTab
            channels={session.channels ?? []}
            selectedChannels={selections.selectedChannels}
            onChannels={selections.chooseChannels}
            xAxisMode={selections.xAxisMode}
            onXAxisMode={selections.chooseXAxisMode}
            data={data.channelData}
            benchmarkData={data.benchmarkChannelData}
            benchmarkName={committed?.session_name}
          />
          {isAdmin && (
            <AdminDebugPanel
              lines={[
                '🔧 Debug (Charts)',
                `Selected channels: ${selections.selectedChannels.join(', ')}`,
                scopeLine,
                `Session points: ${points(data.channelData)} | Ref points: ${points(data.benchmarkChannelData)}`,
                `Benchmark session: ${committed ? `${committed.session_id} L${committed.lap_number}` : 'none'}`,
                `Data: React Query cached | Debounce: ${DEBOUNCE_MS}ms`,
              ]}
            />
          )}
        </>
      )}
      {tab === 'map' && (
        <>
          {selectors}
          <MapTab
            paths={data.trackPaths}
            markers={data.transitionMarkers}
            highlights={state.highlights}
            selectedFindingId={focus.selectedFinding}
            isAdmin={isAdmin}
            scopeLine={scopeLine}
            sectorHierarchy={data.sectorHierarchy}
          />
        </>
      )}
      {tab === 'findings' && <AnalysisTab {...state.analysisTabProps(session)} />}
      {tab === 'video' && (
        <>
          {inDesktopShell() && (
            <VideoFolderControls
              sessionFolder={videoTabProps.vboDir}
              hasBenchmark={videoTabProps.benchmarkLap !== null}
              benchmarkFolder={videoTabProps.benchmarkVboDir}
              onChooseSessionFolder={() => void state.folders.chooseSessionFolder()}
              onChooseBenchmarkFolder={() => void state.folders.chooseBenchmarkFolder()}
            />
          )}
          <DualVideoPanel {...videoTabProps} />
        </>
      )}
    </div>
  );
}
