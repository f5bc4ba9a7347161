// A re-processing of one session as a mutation: a run that changed something reloads the session's
// reads and the session lists (which show its status).
import { useMutation } from '@tanstack/react-query';
import { invalidatedBy, useInvalidate } from './invalidation';
import type { PipelineOptions, PipelineResult } from './processing';
import { sessionsApi } from './sessionsApi';

/** Whether any stage answered, i.e. whether the session's data may have changed. */
export const pipelineChanged = (result: PipelineResult) =>
  Boolean(
    result.ggSmoothing ||
    result.interpolation ||
    result.alignment ||
    result.metrics ||
    result.driverSkill,
  );

export interface ReprocessRequest {
  sessionId: string;
  options: PipelineOptions;
}

export function useReprocess() {
  const invalidate = useInvalidate();
  return useMutation({
    mutationFn: ({ sessionId, options }: ReprocessRequest) =>
      sessionsApi.triggerProcessingPipeline(sessionId, options),
    // Not waited for: the dialog shows its summary while the list loads again.
    onSuccess: (result, { sessionId }) => {
      if (pipelineChanged(result)) void invalidate(invalidatedBy.reprocess(sessionId));
    },
  });
}
