// One `AnalysisResult` from any of the service's analysis reply shapes: findings in a payload
// object, in a payload given as JSON text, under "results", one level deeper, or at the top.
import type {
  AnalysisResult,
  AnalysisStatus,
  Finding,
  FindingSeverity,
  QuantifiedGain,
  VideoReference,
} from './analysisTypes';

type Obj = Record<string, unknown>;

const present = (value: unknown): boolean => value !== undefined && value !== null;
const isObject = (value: unknown): value is Obj =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === 'string';
const isNumber = (value: unknown): value is number => typeof value === 'number';
const firstPresent = (record: Obj, keys: string[]): unknown => {
  for (const key of keys) if (present(record[key])) return record[key];
  return undefined;
};
const firstOfType = <T>(record: Obj, keys: string[], test: (v: unknown) => v is T) => {
  for (const key of keys) if (test(record[key])) return record[key] as T;
  return undefined;
};
const textOr = (value: unknown, fallback: string): string =>
  present(value) ? String(value) : fallback;

const STATUSES: Record<string, AnalysisStatus> = {
  pending: 'pending',
  running: 'running',
  complete: 'complete',
  error: 'error',
  completed: 'complete',
  success: 'complete',
  done: 'complete',
  failed: 'error',
  processing: 'running',
};

export function mapAnalysisStatus(status: unknown): AnalysisStatus {
  const key = present(status) ? String(status).toLowerCase() : '';
  return Object.hasOwn(STATUSES, key) ? STATUSES[key] : 'complete';
}

const SEVERITIES: Record<string, FindingSeverity> = {
  info: 'info',
  suggestion: 'suggestion',
  warning: 'warning',
  critical: 'critical',
  high: 'warning',
  important: 'warning',
  medium: 'suggestion',
};

export function mapSeverity(given: unknown): FindingSeverity {
  const key = present(given) ? String(given).toLowerCase() : 'info';
  return Object.hasOwn(SEVERITIES, key) ? SEVERITIES[key] : 'info';
}

export function mapVideoReference(raw: unknown): VideoReference | null {
  const ref = isObject(raw) ? raw : {};
  let videoFileId: string;
  if (isText(ref.video_file_id)) videoFileId = ref.video_file_id;
  else if (present(ref.avi_file_index)) videoFileId = String(ref.avi_file_index);
  else return null;
  const start = firstPresent(ref, ['start_timestamp_ms', 'avi_time']);
  const end = firstPresent(ref, ['end_timestamp_ms', 'exit_avi_time']);
  const mapped: VideoReference = {
    video_file_id: videoFileId,
    start_timestamp_ms: start === undefined ? 0 : Number(start),
    end_timestamp_ms: end === undefined ? 0 : Number(end),
    label: textOr(ref.label, ''),
    description: textOr(ref.description, ''),
  };
  if (isNumber(ref.lap_number)) mapped.lap_number = ref.lap_number;
  if (isNumber(ref.sector_number)) mapped.sector_number = ref.sector_number;
  const scopeId = firstOfType(ref, ['scope_id', 'segment_id', 'sub_sector'], isText);
  if (scopeId !== undefined) mapped.scope_id = scopeId;
  if (isNumber(ref.distance_m)) mapped.distance_m = ref.distance_m;
  if (isText(ref.sub_sector)) mapped.sub_sector = ref.sub_sector;
  if (isNumber(ref.avi_time)) mapped.avi_time = ref.avi_time;
  if (isNumber(ref.exit_avi_time)) mapped.exit_avi_time = ref.exit_avi_time;
  if (isNumber(ref.avi_file_index)) mapped.avi_file_index = ref.avi_file_index;
  return mapped;
}

function mapVideoReferences(list: unknown): VideoReference[] | undefined {
  if (!Array.isArray(list)) return undefined;
  const mapped = list.map(mapVideoReference).filter((r): r is VideoReference => r !== null);
  return mapped.length > 0 ? mapped : undefined;
}

export function mapQuantifiedGain(raw: unknown): QuantifiedGain | null {
  if (!isObject(raw) || !isNumber(raw.estimated_gain_s)) return null;
  return {
    estimated_gain_s: raw.estimated_gain_s,
    confidence: isNumber(raw.confidence) ? raw.confidence : 0,
    basis: textOr(raw.basis, ''),
  };
}

export function mapFinding(raw: unknown, place: number): Finding {
  const f = isObject(raw) ? raw : {};
  const finding: Finding = {
    id: textOr(firstPresent(f, ['id', 'advice_id']), `finding-${place}`),
    category: textOr(firstPresent(f, ['category', 'type', 'area']), 'general'),
    severity: mapSeverity(firstPresent(f, ['severity', 'priority'])),
    title: textOr(firstPresent(f, ['title', 'heading', 'summary']), 'Finding'),
    description: textOr(firstPresent(f, ['description', 'explanation', 'detail', 'details']), ''),
    quantified_gain: mapQuantifiedGain(f.quantified_gain),
  };
  if (isText(f.priority)) finding.priority = f.priority;
  if (isText(f.action)) finding.action = f.action;
  if (isObject(f.supporting_data)) finding.supporting_data = f.supporting_data;
  const lap = firstOfType(f, ['lap_reference', 'lap', 'lap_number'], isNumber);
  if (lap !== undefined) finding.lap_reference = lap;
  const corner = firstOfType(f, ['corner_reference', 'corner', 'turn', 'section'], isText);
  if (corner !== undefined) finding.corner_reference = corner;
  if (Array.isArray(f.affected_laps)) finding.affected_laps = f.affected_laps;
  if (Array.isArray(f.affected_sectors)) finding.affected_sectors = f.affected_sectors;
  if (Array.isArray(f.affected_sub_sectors)) finding.affected_sub_sectors = f.affected_sub_sectors;
  else if (Array.isArray(f.affected_segments)) finding.affected_sub_sectors = f.affected_segments;
  if (Array.isArray(f.data_references)) finding.data_references = f.data_references;
  if (Array.isArray(f.transition_references))
    finding.transition_references = f.transition_references;
  const videos = mapVideoReferences(f.video_references);
  if (videos) finding.video_references = videos;
  const referenceVideos = mapVideoReferences(
    firstPresent(f, ['reference_video_references', 'benchmark_video_references']),
  );
  if (referenceVideos) finding.reference_video_references = referenceVideos;
  if (isText(f.analysis_method)) finding.analysis_method = f.analysis_method;
  if (Array.isArray(f.annotations)) finding.annotations = f.annotations;
  return finding;
}

function kindOf(value: unknown): string {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'array';
  return typeof value;
}

interface Located {
  list: unknown[];
  source: Obj;
  summary?: string;
  gain?: number;
  payload?: Obj;
  container: unknown;
}

function locateFindings(reply: Obj): Located {
  const payload = isObject(reply.result_payload) ? reply.result_payload : undefined;
  const container = payload ?? reply.results;
  const located: Located = { list: [], source: reply, payload, container };
  if (isObject(container)) {
    located.source = container;
    const list = firstPresent(container, ['advice', 'findings']);
    located.list = Array.isArray(list) ? list : [];
    if (isText(container.executive_summary)) located.summary = container.executive_summary;
    if (isNumber(container.total_potential_gain_s)) located.gain = container.total_potential_gain_s;
    const inner = container.results;
    if (located.list.length === 0 && isObject(inner)) {
      const innerList = firstPresent(inner, ['advice', 'findings']);
      if (Array.isArray(innerList)) {
        located.list = innerList;
        located.source = inner;
        if (located.summary === undefined && isText(inner.executive_summary))
          located.summary = inner.executive_summary;
        if (located.gain === undefined && isNumber(inner.total_potential_gain_s))
          located.gain = inner.total_potential_gain_s;
      }
    }
  } else if (Array.isArray(reply.advice)) located.list = reply.advice;
  else if (Array.isArray(container)) located.list = container;
  else if (Array.isArray(reply.findings)) located.list = reply.findings;
  if (located.summary === undefined && isText(reply.executive_summary))
    located.summary = reply.executive_summary;
  if (located.gain === undefined && isNumber(reply.total_potential_gain_s))
    located.gain = reply.total_potential_gain_s;
  return located;
}

function warnNoFindings(reply: Obj, located: Located): void {
  console.warn('[mapAnalysisResult] 0 findings parsed. Raw keys:', Object.keys(reply));
  if (located.payload)
    console.warn('[mapAnalysisResult] payload keys:', Object.keys(located.payload));
  if (typeof located.container === 'object' && located.container !== null)
    console.warn('[mapAnalysisResult] results keys:', Object.keys(located.container));
  console.warn('[mapAnalysisResult] raw.result_payload type:', kindOf(reply.result_payload));
  let snapshot: string;
  try {
    snapshot = JSON.stringify(reply) ?? '';
  } catch {
    snapshot = String(reply);
  }
  console.warn('[mapAnalysisResult] raw snapshot:', snapshot.slice(0, 2000));
}

/** Never fails: unusable findings lists count as empty, mistyped optional fields are left out.
 * A result_payload given as JSON text is replaced in the reply by its parsed value. */
export function mapAnalysisResult(raw: unknown, sessionId: string): AnalysisResult {
  const reply: Obj = isObject(raw) ? raw : {};
  if (isText(reply.result_payload)) {
    try {
      reply.result_payload = JSON.parse(reply.result_payload);
    } catch {
      // stays the text it was
    }
  }
  const located = locateFindings(reply);
  if (located.list.length === 0) warnNoFindings(reply, located);
  const lookup = (key: string): unknown => (present(reply[key]) ? reply[key] : located.source[key]);

  const result: AnalysisResult = {
    id: textOr(firstPresent(reply, ['id', 'analysis_id']), ''),
    session_id: textOr(reply.session_id, sessionId),
    status: mapAnalysisStatus(reply.status),
    triggered_by: textOr(reply.triggered_by, ''),
    triggered_at: textOr(
      firstPresent(reply, ['triggered_at', 'analysis_timestamp']),
      new Date().toISOString(),
    ),
    findings: located.list.map(mapFinding),
  };
  if (isText(reply.completed_at)) result.completed_at = reply.completed_at;
  if (located.summary !== undefined) result.executive_summary = located.summary;
  if (located.gain !== undefined) result.total_potential_gain_s = located.gain;
  for (const key of ['driver_name', 'track_name', 'session_date'] as const) {
    const value = lookup(key);
    if (isText(value)) result[key] = value;
  }
  const laps = lookup('laps_analysed');
  if (Array.isArray(laps)) result.laps_analysed = laps;
  for (const key of [
    'reference_lap_number',
    'best_lap_time_s',
    'avg_lap_time_s',
    'max_recommendations',
  ] as const) {
    const value = lookup(key);
    if (isNumber(value)) result[key] = value;
  }
  for (const key of ['agent_model', 'agent_version', 'analysis_timestamp'] as const) {
    const value = lookup(key);
    if (isText(value)) result[key] = value;
  }
  return result;
}
