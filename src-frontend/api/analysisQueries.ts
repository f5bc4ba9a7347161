// A session's coaching analyses: a stored result read when asked for, and the writes that start,
// delete and annotate runs. The run list is written into the cache by the screen itself (it merges
// the replies with what it shows), so none of these marks a read stale.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import type { AnalysisOptions, AnalysisResult } from './analysisTypes';
import { screenRead } from './invalidation';
import { sessionKeys } from './queryKeys';
import { sessionsApi } from './sessionsApi';

/** Reads one stored result, once, whenever asked (a result may still be filling in). */
export function useAnalysisResultReader(sessionId: string) {
  const client = useQueryClient();
  return useCallback(
    (resultId: string) =>
      client.fetchQuery({
        queryKey: sessionKeys.analysisResult(sessionId, resultId),
        queryFn: () => sessionsApi.getAnalysisResultById(resultId, sessionId),
        ...screenRead,
      }),
    [client, sessionId],
  );
}

export interface StartedAnalysis {
  /** The new run, with a findings list. */
  run: AnalysisResult;
  /** The session's runs listed after the start; null when the listing failed. */
  listed: AnalysisResult[] | null;
}

/** Starts a run, then lists the session's runs (a failed listing does not fail the start). */
export function useStartAnalysis(sessionId: string) {
  return useMutation({
    mutationFn: async (options: AnalysisOptions): Promise<StartedAnalysis> => {
      const answer = await sessionsApi.triggerAnalysis(sessionId, options);
      const run = { ...answer, findings: answer.findings ?? [] };
      let listed: AnalysisResult[] | null;
      try {
        listed = await sessionsApi.listSessionAnalyses(sessionId);
      } catch {
        listed = null;
      }
      return { run, listed };
    },
  });
}

/** Deletes one stored result. */
export function useDeleteAnalysisResult() {
  return useMutation({
    mutationFn: (resultId: string) => sessionsApi.deleteAnalysisResult(resultId),
  });
}

/** Deletes all of a session's results and answers with the runs that remain listed. */
export function useDeleteAllAnalyses(sessionId: string) {
  return useMutation({
    mutationFn: async () => {
      await sessionsApi.deleteAllSessionResults(sessionId);
      return sessionsApi.listSessionAnalyses(sessionId);
    },
  });
}

export function useAddAnnotation(sessionId: string) {
  return useMutation({
    mutationFn: ({ findingId, text }: { findingId: string; text: string }) =>
      sessionsApi.addAnnotation(sessionId, findingId, text),
  });
}
