// The service's processing stages one by one, the coaching analysis with its polling, stored
// analysis results and notes on findings.
import { apiRequest, isApiError } from '../client/apiClient';
import { failureText } from '../client/failureText';
import { apiPath } from '../client/paths';
import type { AnalysisOptions, AnalysisResult } from './analysisTypes';
import { mapAnalysisResult } from './analysisResult';
import { formQuery, hasValue } from './query';
import { sessionPath } from './sessionQueries';

export interface StageOptions {
  smoothing_context?: string | null;
  reference_session_id?: string | null;
  reference_lap?: number | null;
  station_resolution?: number | null;
}

export interface CalculationOptions {
  reference_session_id?: string | null;
  reference_lap?: number | null;
  smoothing_context?: string | null;
  throttle_channel?: string | null;
  brake_channel?: string | null;
  throttle_threshold?: number | null;
  brake_threshold?: number | null;
}

export interface PipelineOptions {
  circuit_id?: string | null;
  smoothing_context?: string | null;
  reference_session_id?: string | null;
  reference_lap?: number | null;
  throttle_channel?: string | null;
  brake_channel?: string | null;
}

type Reply = Record<string, unknown>;

export interface PipelineResult {
  ggSmoothing?: Reply;
  interpolation?: Reply;
  alignment?: Reply;
  metrics?: Reply;
  driverSkill?: Reply;
  errors: string[];
}

export const ANALYSIS_POLL_INTERVAL_MS = 10_000;
export const ANALYSIS_MAX_POLLS = 60;
const FINAL_STATUSES = new Set(['completed', 'complete', 'success', 'done', 'failed', 'error']);

const post = (path: string, body?: unknown) =>
  apiRequest<Reply>(path, body === undefined ? { method: 'POST' } : { method: 'POST', body });

// The two stages name the context "context", the calculations "smoothing_context".
export function triggerGgSmoothing(id: string, options: StageOptions = {}): Promise<Reply> {
  const query = formQuery([
    ['context', options.smoothing_context],
    ['reference_session_id', options.reference_session_id],
    ['reference_lap', options.reference_lap],
  ]);
  return post(`${sessionPath(id)}/process/gg-smoothing${query}`);
}

export function triggerPositionInterpolation(
  id: string,
  options: StageOptions = {},
): Promise<Reply> {
  const query = formQuery([
    ['station_resolution', options.station_resolution],
    ['context', options.smoothing_context],
    ['reference_session_id', options.reference_session_id],
    ['reference_lap', options.reference_lap],
  ]);
  return post(`${sessionPath(id)}/process/position-interpolation${query}`);
}

export function triggerPositionAlignment(body: unknown): Promise<Reply> {
  return post('/telemetry/process/alignment', body);
}

function calculationQuery(options: CalculationOptions): string {
  return formQuery([
    ['reference_session_id', options.reference_session_id],
    ['reference_lap', options.reference_lap],
    ['smoothing_context', options.smoothing_context],
    ['throttle_channel', options.throttle_channel],
    ['brake_channel', options.brake_channel],
    ['throttle_threshold', options.throttle_threshold],
    ['brake_threshold', options.brake_threshold],
  ]);
}

export function calculateMetrics(id: string, options: CalculationOptions = {}): Promise<Reply> {
  return post(`${sessionPath(id)}/calculate${calculationQuery(options)}`);
}

export function calculateDriverSkill(id: string, options: CalculationOptions = {}): Promise<Reply> {
  return post(`${sessionPath(id)}/calculate/driver-skill${calculationQuery(options)}`);
}

export const ALIGNMENT_SKIPPED =
  'Position alignment skipped: this session has no circuit assigned. Please assign a circuit (e.g. re-upload with a circuit selected) to enable GPS alignment.';

/** Every stage in turn, whatever became of the earlier ones; never fails. */
export async function triggerProcessingPipeline(
  id: string,
  options: PipelineOptions = {},
): Promise<PipelineResult> {
  const result: PipelineResult = { errors: [] };
  const step = async (label: string, run: () => Promise<Reply>): Promise<Reply | undefined> => {
    try {
      return await run();
    } catch (failure) {
      result.errors.push(`${label} failed: ${failureText(failure)}`);
      return undefined;
    }
  };
  const context = { smoothing_context: options.smoothing_context };
  const reference = hasValue(options.reference_session_id) ? options.reference_session_id : null;
  const otherReference = reference !== null && reference !== id ? reference : null;

  result.ggSmoothing = await step('G-G smoothing', () => triggerGgSmoothing(id, context));
  if (otherReference !== null) {
    await step('G-G smoothing (reference session)', () =>
      triggerGgSmoothing(otherReference, context),
    );
    await step('Position interpolation (reference session)', () =>
      triggerPositionInterpolation(otherReference, context),
    );
  }
  result.interpolation = await step('Position interpolation', () =>
    triggerPositionInterpolation(id, context),
  );
  if (reference !== null) {
    if (!hasValue(options.circuit_id)) {
      result.errors.push(ALIGNMENT_SKIPPED);
    } else {
      const body: Reply = {
        circuit_id: options.circuit_id,
        reference_session_id: reference,
        reference_lap: options.reference_lap ?? 1,
        target_session_ids: [id],
      };
      if (hasValue(options.smoothing_context)) body.smoothing_context = options.smoothing_context;
      result.alignment = await step('Position alignment', () => triggerPositionAlignment(body));
    }
  }
  const calculation: CalculationOptions = {
    reference_session_id: options.reference_session_id,
    reference_lap: options.reference_lap,
    smoothing_context: options.smoothing_context,
    throttle_channel: options.throttle_channel,
    brake_channel: options.brake_channel,
  };
  result.metrics = await step('Metric calculation', () => calculateMetrics(id, calculation));
  result.driverSkill = await step('Driver skill calculation', () =>
    calculateDriverSkill(id, calculation),
  );
  for (const key of [
    'ggSmoothing',
    'interpolation',
    'alignment',
    'metrics',
    'driverSkill',
  ] as const)
    if (result[key] === undefined) delete result[key];
  return result;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Starts the coaching analysis and polls its job every 10 s, at most 60 times. */
export async function triggerAnalysis(
  sessionId: string,
  options?: AnalysisOptions,
): Promise<AnalysisResult> {
  const chosen: Record<string, unknown> = {};
  if (options) {
    if (options.max_recommendations !== undefined && options.max_recommendations !== null)
      chosen.max_recommendations = options.max_recommendations;
    if (Array.isArray(options.focus_laps) && options.focus_laps.length > 0)
      chosen.focus_laps = options.focus_laps;
    if (Array.isArray(options.focus_sectors) && options.focus_sectors.length > 0)
      chosen.focus_sectors = options.focus_sectors;
    if (typeof options.additional_context === 'string' && options.additional_context !== '')
      chosen.additional_context = options.additional_context;
  }
  const body: Reply = { session_id: sessionId, analysis_type: 'full' };
  if (Object.keys(chosen).length > 0) body.options = chosen;
  const trigger = await post('/analysis/trigger', body);
  const jobId = trigger?.job_id;
  if (jobId === undefined || jobId === null || jobId === '')
    return mapAnalysisResult(trigger, sessionId);
  for (let poll = 0; poll < ANALYSIS_MAX_POLLS; poll++) {
    await wait(ANALYSIS_POLL_INTERVAL_MS);
    const status = await apiRequest<Reply>(apiPath`/analysis/status/${String(jobId)}`);
    const text = status?.status;
    if (text !== undefined && text !== null && FINAL_STATUSES.has(String(text).toLowerCase()))
      return mapAnalysisResult(status, sessionId);
  }
  return mapAnalysisResult({ ...trigger, status: 'failed' }, sessionId);
}

export async function getAnalysis(sessionId: string): Promise<AnalysisResult> {
  return mapAnalysisResult(await apiRequest(apiPath`/analysis/session/${sessionId}`), sessionId);
}

const idText = (value: unknown): string =>
  value === undefined || value === null ? '' : String(value);

/** The session's latest stored result, or null when it has none. */
export async function getLatestAnalysis(sessionId: string): Promise<AnalysisResult | null> {
  let reply: Reply;
  try {
    reply = await apiRequest<Reply>(apiPath`/analysis/sessions/${sessionId}/results/latest`);
  } catch (error) {
    if (isApiError(error) && error.status === 404) return null;
    throw error;
  }
  const result = mapAnalysisResult(reply, sessionId);
  result.persisted_result_id = idText(reply?.id);
  return result;
}

function resultsList(reply: unknown): unknown[] {
  if (Array.isArray(reply)) return reply;
  if (typeof reply === 'object' && reply !== null) {
    const record = reply as Reply;
    for (const key of ['results', 'data', 'items']) {
      const value = record[key];
      if (value !== undefined && value !== null) return Array.isArray(value) ? value : [];
    }
  }
  return [];
}

/** Summaries of the session's completed results; the latest result when the list is empty. */
export async function listSessionAnalyses(sessionId: string): Promise<AnalysisResult[]> {
  let list: unknown[];
  try {
    list = resultsList(await apiRequest(apiPath`/analysis/sessions/${sessionId}/results`));
  } catch {
    list = [];
  }
  if (list.length > 0) {
    return list
      .map((entry) => (typeof entry === 'object' && entry !== null ? (entry as Reply) : {}))
      .filter((record) => {
        const status = idText(record.status).toLowerCase();
        return status === 'completed' || status === 'complete';
      })
      .map((record) => {
        const id = idText(record.id);
        const summary: AnalysisResult = {
          id,
          session_id: sessionId,
          status: 'complete',
          triggered_by: idText(record.user_id),
          triggered_at: idText(record.created_at),
          findings: [],
          persisted_result_id: id,
        };
        const completed = idText(record.completed_at);
        if (completed !== '') {
          summary.completed_at = completed;
          summary.analysis_timestamp = completed;
        }
        const model = idText(record.agent_model);
        if (model !== '') summary.agent_model = model;
        return summary;
      });
  }
  try {
    const latest = await getLatestAnalysis(sessionId);
    return latest ? [latest] : [];
  } catch {
    return [];
  }
}

/** A stored result with its own findings, none included. The session's latest result stands in
 * only when the stored one cannot be read and the latest is that same run: the latest of another
 * run, filed under this one, showed that run's findings. */
export async function getAnalysisResultById(
  resultId: string,
  sessionId: string,
): Promise<AnalysisResult | null> {
  try {
    const reply = await apiRequest<Reply>(apiPath`/analysis/results/${resultId}`);
    const result = mapAnalysisResult(reply, sessionId);
    result.persisted_result_id =
      reply?.id !== undefined && reply?.id !== null ? String(reply.id) : resultId;
    return result;
  } catch {
    // the latest result may be this run
  }
  try {
    const latest = await getLatestAnalysis(sessionId);
    return latest?.persisted_result_id === resultId ? latest : null;
  } catch {
    return null;
  }
}

export function deleteAnalysisResult(resultId: string): Promise<unknown> {
  return apiRequest(apiPath`/analysis/results/${resultId}`, { method: 'DELETE' });
}

export function deleteAllSessionResults(sessionId: string): Promise<unknown> {
  return apiRequest(apiPath`/analysis/sessions/${sessionId}/results`, { method: 'DELETE' });
}

export function addAnnotation(
  sessionId: string,
  findingId: string,
  text: string,
): Promise<unknown> {
  return apiRequest(apiPath`/telemetry/sessions/${sessionId}/findings/${findingId}/annotations`, {
    method: 'POST',
    body: { text },
  });
}
