// A circuit's name by its id, for a header that shows one session: the list is read once for the
// visit (the page's defaults keep it), not afresh like a list screen's.
import { useQuery } from '@tanstack/react-query';
import { circuitsApi } from './circuitsApi';
import { screenKeys } from './queryKeys';

/** The name of the circuit, once known; nothing is asked when `enabled` is false. */
export function useCircuitName(circuitId: string | null | undefined, enabled: boolean) {
  const circuits = useQuery({
    queryKey: screenKeys.circuitIds('header'),
    queryFn: () => circuitsApi.listIds(),
    enabled: enabled && !!circuitId,
  });
  return Array.isArray(circuits.data)
    ? circuits.data.find((c) => c.id === circuitId)?.name
    : undefined;
}
