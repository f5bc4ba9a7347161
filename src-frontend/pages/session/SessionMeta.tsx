// The session header's meta line: the circuit, the car and the date the service gives, without
// the separators of what it does not give.
import { useQuery } from '@tanstack/react-query';
import { circuitsApi } from '../../api/circuitsApi';
import { screenKeys } from '../../api/queryKeys';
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
  const circuitId = session.circuit_id;
  // The record names its circuit by id; its name comes from the circuit list, as in the list page.
  const circuits = useQuery({
    queryKey: screenKeys.circuitIds('header'),
    queryFn: () => circuitsApi.listIds(),
    enabled: !session.track_name && !!circuitId,
  });
  const circuitName = Array.isArray(circuits.data)
    ? circuits.data.find((c) => c.id === circuitId)?.name
    : undefined;
  return <div className="session-meta">{sessionMetaText(session, circuitName)}</div>;
}
