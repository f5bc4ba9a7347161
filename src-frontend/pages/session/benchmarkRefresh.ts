// The session page's benchmark choice: whether the pending one differs from the committed one,
// and the one a session record names. Committing it is the refresh in api/.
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

// Kept reachable here, beside the choice it commits.
export { refreshBenchmark } from '../../api/benchmarkRefresh';
