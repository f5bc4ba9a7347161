// Committing the chosen benchmark and re-running the session's processing against it.
import { failureText } from '../../client/failureText';
import { useProgressStore } from '../../client/progressStore';
import { wsClient } from '../../client/wsClient';
import { sessionsApi } from '../../api/sessionsApi';
import type { BenchmarkLap } from '../../components/benchmarkLaps';

export function isBenchmarkDirty(pending: BenchmarkLap | null, committed: BenchmarkLap | null) {
  if (!pending || !committed) return !pending !== !committed;
  return (
    pending.session_id !== committed.session_id ||
    pending.lap_number !== committed.lap_number ||
    pending.throttle_channel !== committed.throttle_channel ||
    pending.brake_channel !== committed.brake_channel
  );
}

/** The benchmark a session record names as its reference, if any. */
export function benchmarkFromRecord(record: {
  reference_session_id?: string;
  reference_lap?: number;
  throttle_channel?: string;
  brake_channel?: string;
}): BenchmarkLap | null {
  if (!record.reference_session_id) return null;
  return {
    session_id: record.reference_session_id,
    session_name: record.reference_session_id,
    lap_number: record.reference_lap ?? 1,
    throttle_channel: record.throttle_channel,
    brake_channel: record.brake_channel,
  };
}

export interface RefreshOutcome {
  warnings: string[];
  /** The pipeline ran: the page moves to a new data version. */
  ran: boolean;
}

export async function refreshBenchmark(
  sessionId: string,
  circuitId: string | undefined,
  benchmark: BenchmarkLap | null,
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
