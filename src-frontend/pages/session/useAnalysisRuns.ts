// The Analysis tab's runs: which one is shown (fetched in full when its findings are missing),
// the newest at first, a run completed elsewhere as soon as a progress message names it, and
// starting and deleting runs.
import { useEffect, useRef } from 'react';
import {
  useAnalysisResultReader,
  useDeleteAllAnalyses,
  useDeleteAnalysisResult,
  useStartAnalysis,
} from '../../api/analysisQueries';
import type { AnalysisResult } from '../../api/analysisTypes';
import { failureText } from '../../client/failureText';
import { useProgressStore } from '../../client/progressStore';
import { wsClient } from '../../client/wsClient';
import { asStored, newestFirst, putRun, runKey, runsAfterTrigger } from './analysisRuns';
import type { AnalysisTabProps } from './sessionTabProps';

export function useAnalysisRuns(props: AnalysisTabProps) {
  const { session, allAnalyses, setAnalyses, patchSession, selectedRunId, setSelectedRunId } =
    props;
  const sessionId = session.id;
  const progress = useProgressStore((s) => s.analysis[sessionId]);
  const beginAnalysis = useProgressStore((s) => s.beginAnalysis);
  const resetAnalysis = useProgressStore((s) => s.resetAnalysis);
  const readResult = useAnalysisResultReader(sessionId);
  const starting = useStartAnalysis(sessionId);
  const deletingOne = useDeleteAnalysisResult();
  const deletingAll = useDeleteAllAnalyses(sessionId);
  // Replies arrive after the list has moved on: they work on the list as it is then.
  const runs = useRef(allAnalyses);
  useEffect(() => {
    runs.current = allAnalyses;
  }, [allAnalyses]);

  const show = (run: AnalysisResult) => patchSession({ analysis: run, has_analysis: true });
  const clearShown = () => patchSession({ analysis: undefined, has_analysis: false });

  const fetchAndShow = (run: AnalysisResult, key: string) =>
    readResult(key).then(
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
    readResult(resultId).then(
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

  const start = async () => {
    props.setAnalysing(true);
    beginAnalysis(sessionId);
    try {
      await wsClient.ensureConnected();
    } catch {
      // the run goes on without a progress display
    }
    try {
      const { run, listed } = await starting.mutateAsync(props.analysisOptions);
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

  const shown = session.analysis;
  const remove = async () => {
    if (!shown) return;
    const storedId = shown.persisted_result_id;
    try {
      if (storedId) {
        await deletingOne.mutateAsync(storedId);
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
      applyRemaining(await deletingAll.mutateAsync());
    } catch (error) {
      window.alert(
        failureText(error, {
          fallback: 'Failed to delete analysis',
          denied: 'delete this analysis',
        }),
      );
    }
  };

  return { shown, progress, showRun, start, remove };
}
