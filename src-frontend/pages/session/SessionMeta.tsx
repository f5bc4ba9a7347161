// The session header's meta line: the circuit, the car and the date the service gives, without
// the separators of what it does not give.
import { useCircuitName } from '../../api/circuitQueries';
import type { TelemetrySession } from '../../api/sessionTypes';

export function sessionMetaText(
  session: Pick<TelemetrySession, 'track_name' | 'car' | 'date'>,
  circuitName?: string,
): string {
  const day = new Date(session.date);
  const date = session.date && !Number.isNaN(day.getTime()) ? day.toLocaleDateString() : '';
  return [session.track_name || circuitName, session.car, date].filter(Boolean).join(' · ');
}

export function SessionMeta({ session }: { session: TelemetrySession }) {
  // The record names its circuit by id; its name comes from the circuit list, as in the list page.
  const circuitName = useCircuitName(session.circuit_id, !session.track_name);
  return <div className="session-meta">{sessionMetaText(session, circuitName)}</div>;
}
