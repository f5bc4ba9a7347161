// Committing a session's benchmark: re-running its processing against the chosen reference lap
// (a clone of the session when it is its own reference), with its progress shown meanwhile.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { failureText } from '../client/failureText';
import { useProgressStore } from '../client/progressStore';
import { wsClient } from '../client/wsClient';
import { invalidatedBy, invalidateTogether } from './invalidation';
import { sessionsApi } from './sessionsApi';

/** The reference a refresh processes against. */
export interface ReferenceLap {
  session_id: string;
  lap_number: number;
  throttle_channel?: string;
  brake_channel?: string;
}

export interface RefreshOutcome {
  warnings: string[];
  /** The pipeline ran: the page moves to a new data version. */
  ran: boolean;
}

export async function refreshBenchmark(
  sessionId: string,
  circuitId: string | undefined,
  benchmark: ReferenceLap | null,
): Promise<RefreshOutcome> {
  const progress = useProgressStore.getState();
  progress.beginProcessing(sessionId);
  try {
    try {
      await wsClient.ensureConnected();
    } catch {
      // progress messages are a nicety; the run goes on without them
    }
    let referenceId = benchmark?.session_id;
    if (benchmark && referenceId === sessionId) {
      try {
        const clone = await sessionsApi.cloneSession(sessionId);
        referenceId = clone.session_id;
      } catch (error) {
        return {
          warnings: [
            `Clone failed: ${failureText(error)}. Cannot use same session as reference without cloning.`,
          ],
          ran: false,
        };
      }
    }
    try {
      const result = await sessionsApi.triggerProcessingPipeline(sessionId, {
        circuit_id: circuitId,
        reference_session_id: referenceId,
        reference_lap: benchmark?.lap_number,
        throttle_channel: benchmark?.throttle_channel,
        brake_channel: benchmark?.brake_channel,
      });
      return { warnings: result.errors ?? [], ran: true };
    } catch {
      // the pipeline lists its steps' failures itself; a throw leaves the data as they are
      return { warnings: [], ran: false };
    }
  } finally {
    useProgressStore.getState().resetProcessing(sessionId);
  }
}

export interface RefreshRequest {
  circuitId: string | undefined;
  benchmark: ReferenceLap | null;
}

/** A refresh that ran makes the session's reads stale, as a re-processing does. */
export function useBenchmarkRefresh(sessionId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ circuitId, benchmark }: RefreshRequest) =>
      refreshBenchmark(sessionId, circuitId, benchmark),
    onSuccess: (outcome) => {
      if (outcome.ran) invalidateTogether(client, invalidatedBy.reprocess(sessionId));
    },
  });
}
