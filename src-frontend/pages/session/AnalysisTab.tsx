// The session's coaching analyses: the saved runs, one of them shown in the findings panel,
// starting a new run and following it, deleting the shown run, and the clips' local videos.
import { FindingsPanel } from '../../components/findings/FindingsPanel';
import { ProgressDisplay } from '../../components/ProgressDisplay';
import { Spinner } from '../../components/Spinner';
import { AnalysisDebugPanel } from './AnalysisDebugPanel';
import { AnalysisOptionsForm } from './AnalysisOptionsForm';
import { AnalysisRunSelector } from './AnalysisRunSelector';
import type { AnalysisTabProps } from './sessionTabProps';
import { useAnalysisRuns } from './useAnalysisRuns';
import { useClipVideos } from './useClipVideos';

export function AnalysisTab(props: AnalysisTabProps) {
  const { session, allAnalyses, selectedRunId } = props;
  const { shown, progress, showRun, start, remove } = useAnalysisRuns(props);
  const { mapByHand } = useClipVideos(props, shown);

  const form = (buttonText: string) => (
    <AnalysisOptionsForm
      options={props.analysisOptions}
      onOptions={props.setAnalysisOptions}
      validLaps={props.validLaps}
      buttonText={buttonText}
      busy={props.analysing}
      disabled={props.analysing || session.status !== 'ready'}
      onRun={() => void start()}
    />
  );
  const progressView = progress && <ProgressDisplay progress={progress} />;

  if (props.analysesLoading)
    return (
      <div className="findings-panel">
        <div className="findings-status">
          <Spinner />
          <p>Loading saved analysis…</p>
        </div>
      </div>
    );

  if (!shown)
    return (
      <div className="findings-panel">
        <div className="empty-state">
          <h3>No Analysis Yet</h3>
          <p>Trigger an AI coaching analysis to get actionable insights on your driving.</p>
        </div>
        {form('Trigger Analysis')}
        {progressView}
      </div>
    );

  return (
    <div className="findings-panel">
      {allAnalyses.length > 1 && (
        <AnalysisRunSelector runs={allAnalyses} selectedKey={selectedRunId} onRun={showRun} />
      )}
      <FindingsPanel
        analysis={shown}
        sessionId={session.id}
        videoFileMap={props.videoFileMap}
        onMapVideoFile={mapByHand}
        onDeleteAnalysis={() => void remove()}
        onShowOnMap={props.onShowOnMap}
      />
      {props.isAdmin && (
        <AnalysisDebugPanel
          analysis={shown}
          runCount={allAnalyses.length}
          selectedKey={selectedRunId}
          sessionFolder={props.vboDir}
          sessionFileName={session.vbo_file_name}
          benchmarkFileName={props.benchmarkVboFileName}
          videoFileMap={props.videoFileMap}
        />
      )}
      <div className="analysis-rerun">
        <button
          type="button"
          className="btn btn-secondary btn-sm"
          onClick={() => props.setOptionsShown(!props.optionsShown)}
        >
          {props.optionsShown ? 'Hide Options' : 'Re-analyse…'}
        </button>
        {props.optionsShown && form('Run Analysis')}
        {progressView}
      </div>
    </div>
  );
}
