// The dialog that re-runs the service's processing stages for one session, optionally against
// a benchmark lap, with its progress, summary and step errors.
import { failureText } from '../../client/failureText';
import { useProgressStore } from '../../client/progressStore';
import { wsClient } from '../../client/wsClient';
import type { PipelineOptions, PipelineResult } from '../../api/processing';
import { BenchmarkLapSelector } from '../../components/BenchmarkLapSelector';
import type { BenchmarkLap } from '../../components/benchmarkLaps';
import { Modal } from '../../components/Modal';
import { ProgressDisplay } from '../../components/ProgressDisplay';
import { Spinner } from '../../components/Spinner';
import { ProcessingToggles, SmoothingField } from '../shared/processingFields';

export interface ReprocessTarget {
  sessionId: string;
  sessionName: string;
  circuitId?: string;
  benchmarkLap: BenchmarkLap | null;
  smoothingContext: string;
  processSmoothing: boolean;
  processPosition: boolean;
}

export interface ReprocessDialogProps {
  target: ReprocessTarget;
  onTargetChange: (target: ReprocessTarget) => void;
  running: boolean;
  successText: string | null;
  errorText: string;
  onRun: () => void;
  onClose: () => void;
}

/** The summary parts of the steps that answered, in step order. */
export function pipelineSummary(result: PipelineResult): string[] {
  const parts: string[] = [];
  const field = (reply: Record<string, unknown> | undefined, key: string) => reply?.[key];
  if (result.ggSmoothing)
    parts.push(`G-G smoothing: ${field(result.ggSmoothing, 'rows_processed')} rows`);
  if (result.interpolation)
    parts.push(`Position interpolation: ${field(result.interpolation, 'rows_processed')} rows`);
  if (result.alignment) parts.push(`Alignment: ${field(result.alignment, 'total_rows')} rows`);
  if (result.metrics) parts.push(`Metrics: ${field(result.metrics, 'count')} calculated`);
  if (result.driverSkill)
    parts.push(`Driver skill: ${field(result.driverSkill, 'total_groups')} groups`);
  return parts;
}

/** Runs the pipeline for a target through `trigger`; answers the success text (or null) and the
 * error text. */
export async function runReprocessing(
  target: ReprocessTarget,
  trigger: (sessionId: string, options: PipelineOptions) => Promise<PipelineResult>,
): Promise<{ success: string | null; error: string }> {
  useProgressStore.getState().beginProcessing(target.sessionId);
  try {
    await wsClient.ensureConnected();
  } catch {
    // the run goes on without a progress display
  }
  try {
    const lap = target.benchmarkLap;
    const result = await trigger(target.sessionId, {
      circuit_id: target.circuitId,
      smoothing_context: target.smoothingContext,
      reference_session_id: lap?.session_id,
      reference_lap: lap?.lap_number,
      throttle_channel: lap?.throttle_channel,
      brake_channel: lap?.brake_channel,
    });
    const parts = pipelineSummary(result);
    return {
      success: parts.length > 0 ? parts.join(' · ') : null,
      error: result.errors.join('\n'),
    };
  } catch (failure) {
    const error = failureText(failure, {
      fallback: 'Processing failed',
      denied: 'reprocess this session',
    });
    return { success: null, error };
  }
}

export function ReprocessDialog({
  target,
  onTargetChange,
  running,
  successText,
  errorText,
  onRun,
  onClose,
}: ReprocessDialogProps) {
  const progress = useProgressStore((s) => s.processing[target.sessionId]);
  const set = (patch: Partial<ReprocessTarget>) => onTargetChange({ ...target, ...patch });
  return (
    <Modal isOpen onClose={onClose} title={`Re-process: ${target.sessionName}`}>
      <div className="reprocess-modal-body">
        <p className="text-muted">
          Re-run the processing pipelines for this session. Optionally choose a reference lap from
          another session to align the centreline.
        </p>
        {successText && <div className="alert alert-success">{successText}</div>}
        {errorText && (
          <div className="alert alert-error" style={{ whiteSpace: 'pre-line' }}>
            {errorText}
          </div>
        )}
        {running && progress && <ProgressDisplay progress={progress} />}
        <ProcessingToggles
          smoothing={target.processSmoothing}
          position={target.processPosition}
          onSmoothing={(processSmoothing) => set({ processSmoothing })}
          onPosition={(processPosition) => set({ processPosition })}
          disabled={running}
        />
        <SmoothingField
          id="reprocess-context"
          value={target.smoothingContext}
          disabled={running}
          onValue={(smoothingContext) => set({ smoothingContext })}
        />
        <div className="benchmark-lap-section">
          <h4 className="benchmark-lap-heading">
            Benchmark Lap<span className="text-muted"> (optional)</span>
          </h4>
          <p className="text-muted benchmark-lap-hint">
            Choose a lap from another session to use as the position interpolation reference. When
            changed, processing is triggered automatically on submit.
          </p>
          <BenchmarkLapSelector
            value={target.benchmarkLap}
            onChange={(benchmarkLap) => set({ benchmarkLap })}
            excludeSessionId={target.sessionId}
            disabled={running}
          />
        </div>
        <div className="reprocess-modal-footer">
          <button type="button" className="btn btn-secondary" disabled={running} onClick={onClose}>
            Cancel
          </button>
          <button
            type="button"
            className="btn btn-primary"
            disabled={running || (!target.processSmoothing && !target.processPosition)}
            onClick={onRun}
          >
            {running ? (
              <>
                <Spinner size="sm" /> Processing…
              </>
            ) : (
              'Run Processing'
            )}
          </button>
        </div>
      </div>
    </Modal>
  );
}
