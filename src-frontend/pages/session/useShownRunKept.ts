// The run the Analysis tab shows lives in the session record (`patchSession`), but a record
// fetched again (after the benchmark's refresh, say) never holds one: the run last shown is put
// back while a run is still selected, so the tab and the map's finding highlights keep it.
import { useEffect, useRef } from 'react';
import type { AnalysisResult } from '../../api/analysisTypes';
import type { TelemetrySession } from '../../api/sessionTypes';

export function useShownRunKept(
  session: TelemetrySession | undefined,
  selectedRunId: string | null,
  patchSession: (fields: Partial<TelemetrySession>) => void,
) {
  const lastShown = useRef<AnalysisResult | undefined>(undefined);
  const shown = session?.analysis;
  useEffect(() => {
    if (shown) {
      lastShown.current = shown;
      return;
    }
    if (!session || selectedRunId === null) {
      lastShown.current = undefined;
      return;
    }
    if (lastShown.current) patchSession({ analysis: lastShown.current, has_analysis: true });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [session, shown, selectedRunId]);
}
