// The session's coaching analyses: the saved runs, one of them shown in the findings panel,
// starting a new run and following it, deleting the shown run, and the clips' local videos.
import { useEffect, useRef } from 'react';
import type { AnalysisResult } from '../../api/analysisTypes';
import { sessionsApi } from '../../api/sessionsApi';
import { toVideoUrl } from '../../api/videoLocation';
import { failureText } from '../../client/failureText';
import { inDesktopShell, pickOnePath } from '../../client/bridge';
import { useProgressStore } from '../../client/progressStore';
import { wsClient } from '../../client/wsClient';
import { FindingsPanel } from '../../components/findings/FindingsPanel';
import { ProgressDisplay } from '../../components/ProgressDisplay';
import { Spinner } from '../../components/Spinner';
import { VIDEO_EXTENSIONS } from '../../components/video/videoTexts';
import { AnalysisDebugPanel } from './AnalysisDebugPanel';
import { AnalysisOptionsForm } from './AnalysisOptionsForm';
import { asStored, newestFirst, putRun, runKey, runLabel, runsAfterTrigger } from './analysisRuns';
import type { AnalysisTabProps } from './sessionTabProps';
import { mapClipVideos, mergeVideoMap } from './findingVideoMap';

export function AnalysisTab(props: AnalysisTabProps) {
  const { session, allAnalyses, setAnalyses, patchSession } = props;
  const sessionId = session.id;
  const shown = session.analysis;
  const progress = useProgressStore((s) => s.analysis[sessionId]);
  const beginAnalysis = useProgressStore((s) => s.beginAnalysis);
  const resetAnalysis = useProgressStore((s) => s.resetAnalysis);
  // Replies arrive after the list has moved on: they work on the list as it is then.
  const runs = useRef(allAnalyses);
  useEffect(() => {
    runs.current = allAnalyses;
  }, [allAnalyses]);

  const { selectedRunId, setSelectedRunId, setVideoFileMap } = props;
  const show = (run: AnalysisResult) => patchSession({ analysis: run, has_analysis: true });
  const clearShown = () => patchSession({ analysis: undefined, has_analysis: false });

  const fetchAndShow = (run: AnalysisResult, key: string) =>
    sessionsApi.getAnalysisResultById(key, sessionId).then(
      (answer) => {
        if (!answer) return show(run);
        const stored = asStored(answer, key);
        setAnalyses(putRun(runs.current, key, stored));
        show(stored);
      },
      () => show(run),
    );

  const showRun = (run: AnalysisResult) => {
    const key = runKey(run);
    setSelectedRunId(key);
    if ((run.findings?.length ?? 0) > 0) show(run);
    else void fetchAndShow(run, key);
  };

  // The newest run, in full, as soon as runs are known and none is chosen.
  const newest = selectedRunId === null ? newestFirst(allAnalyses)[0] : undefined;
  useEffect(() => {
    if (newest) showRun(newest);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [newest]);

  // A progress message naming a stored result completes a run, wherever it was started. The
  // start button stays as it is: only the start's own end enables it again.
  const resultId = progress?.resultId ?? null;
  useEffect(() => {
    if (!resultId) return;
    sessionsApi.getAnalysisResultById(resultId, sessionId).then(
      (answer) => {
        if (!answer) return;
        const stored = asStored(answer, resultId);
        setAnalyses(putRun(runs.current, resultId, stored));
        setSelectedRunId(resultId);
        show(stored);
        resetAnalysis(sessionId);
      },
      () => undefined,
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [resultId, sessionId]);

  const sessionFolder = props.vboDir;
  const benchmarkFolder = props.benchmarkVboDir;
  const sessionFileName = session.vbo_file_name;
  const benchmarkFileName = props.benchmarkVboFileName;
  useEffect(() => {
    if (!inDesktopShell() || !sessionFolder || !shown) return;
    if (shown.status !== 'complete' || (shown.findings?.length ?? 0) === 0) return;
    mapClipVideos({
      analysis: shown,
      sessionFileName,
      benchmarkFileName,
      sessionFolder,
      benchmarkFolder,
    }).then(
      (computed) => setVideoFileMap((map) => mergeVideoMap(map, computed)),
      (error: unknown) => console.error('[SessionDetailPage] Video file resolution failed:', error),
    );
  }, [sessionFolder, benchmarkFolder, shown, sessionFileName, benchmarkFileName, setVideoFileMap]);

  const start = async () => {
    props.setAnalysing(true);
    beginAnalysis(sessionId);
    try {
      await wsClient.ensureConnected();
    } catch {
      // the run goes on without a progress display
    }
    try {
      const answer = await sessionsApi.triggerAnalysis(sessionId, props.analysisOptions);
      const run = { ...answer, findings: answer.findings ?? [] };
      let listed: AnalysisResult[] | null = null;
      try {
        listed = await sessionsApi.listSessionAnalyses(sessionId);
      } catch {
        listed = null;
      }
      const after = runsAfterTrigger(run, listed, runs.current);
      setAnalyses(after.runs);
      setSelectedRunId(runKey(after.shown));
      show(after.shown);
      props.setOptionsShown(false);
    } catch (error) {
      window.alert(
        failureText(error, {
          fallback: 'Failed to trigger analysis',
          denied: 'analyse this session',
        }),
      );
    } finally {
      props.setAnalysing(false);
      resetAnalysis(sessionId);
    }
  };

  const applyRemaining = (rest: AnalysisResult[]) => {
    setAnalyses(rest);
    if (rest.length > 0) showRun(rest[0]);
    else {
      setSelectedRunId(null);
      clearShown();
    }
  };

  const remove = async () => {
    if (!shown) return;
    const storedId = shown.persisted_result_id;
    try {
      if (storedId) {
        await sessionsApi.deleteAnalysisResult(storedId);
        applyRemaining(runs.current.filter((r) => runKey(r) !== storedId));
        return;
      }
      // A run without a stored result of its own can only go with all of the session's.
      const count = runs.current.length;
      if (
        count > 1 &&
        !window.confirm(
          `This analysis has no saved result of its own: deleting it deletes all ${count} saved analyses of this session. Delete them all?`,
        )
      )
        return;
      await sessionsApi.deleteAllSessionResults(sessionId);
      applyRemaining(await sessionsApi.listSessionAnalyses(sessionId));
    } catch (error) {
      window.alert(
        failureText(error, {
          fallback: 'Failed to delete analysis',
          denied: 'delete this analysis',
        }),
      );
    }
  };

  const mapByHand = (key: string) => {
    const set = (url: string) => setVideoFileMap((map) => ({ ...map, [key]: url }));
    if (!inDesktopShell()) {
      const input = document.createElement('input');
      input.type = 'file';
      input.accept = 'video/*';
      input.onchange = () => {
        const file = input.files?.[0];
        if (file) set(URL.createObjectURL(file));
      };
      input.click();
      return;
    }
    (async () => {
      try {
        const picked = await pickOnePath({
          directory: false,
          filters: [{ name: 'Video', extensions: VIDEO_EXTENSIONS }],
        });
        if (picked) set(await toVideoUrl(picked));
      } catch (error) {
        console.error('Failed to open file dialog:', error);
      }
    })();
  };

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
        <div className="analysis-selector">
          <label htmlFor="analysis-run">Analysis Run:</label>
          <select
            id="analysis-run"
            value={selectedRunId ?? ''}
            onChange={(e) => {
              const run = allAnalyses.find((r) => runKey(r) === e.currentTarget.value);
              if (run) showRun(run);
            }}
          >
            {allAnalyses.map((run, i) => (
              <option key={runKey(run)} value={runKey(run)}>
                {runLabel(run, i, allAnalyses.length)}
              </option>
            ))}
          </select>
          <span className="analysis-count">{allAnalyses.length} analyses saved</span>
        </div>
      )}
      <FindingsPanel
        analysis={shown}
        sessionId={sessionId}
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
          sessionFolder={sessionFolder}
          sessionFileName={sessionFileName}
          benchmarkFileName={benchmarkFileName}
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
