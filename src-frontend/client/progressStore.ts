// One progress record per running task (the upload, processing runs and analyses by session),
// fed by the progress WebSocket. Records are replaced, never changed in place.
import { create } from 'zustand';
import { NIL_SESSION_ID, type ProgressData, type ProgressMessage } from './progressTypes';

export { NIL_SESSION_ID };

export interface ProgressState {
  sessionId: string | null;
  step: number;
  totalSteps: number;
  message: string;
  percent: number;
  phase: string | null;
  domain: string | null;
  active: boolean;
  processingErrors: string[];
  error: string | null;
  jobId: string | null;
  resultId: string | null;
  elapsedSeconds: number | null;
  attempt: number | null;
  maxAttempts: number | null;
  retryDelaySeconds: number | null;
  duplicate: boolean;
}

export function emptyProgressState(): ProgressState {
  return {
    sessionId: null,
    step: 0,
    totalSteps: 0,
    message: '',
    percent: 0,
    phase: null,
    domain: null,
    active: false,
    processingErrors: [],
    error: null,
    jobId: null,
    resultId: null,
    elapsedSeconds: null,
    attempt: null,
    maxAttempts: null,
    retryDelaySeconds: null,
    duplicate: false,
  };
}

export interface ProgressStore {
  upload: ProgressState;
  processing: Record<string, ProgressState>;
  analysis: Record<string, ProgressState>;
  beginUpload(): void;
  beginProcessing(sessionId: string): void;
  beginAnalysis(sessionId: string): void;
  resetUpload(): void;
  resetProcessing(sessionId: string): void;
  resetAnalysis(sessionId: string): void;
  handleMessage(message: ProgressMessage): void;
}

const present = <T>(value: T | null | undefined): value is T =>
  value !== undefined && value !== null;

function ratioPercent(data: ProgressData): number | undefined {
  if (present(data.step) && present(data.total_steps) && data.total_steps > 0) {
    return Math.round((data.step / data.total_steps) * 100);
  }
  return undefined;
}

function applyCounters(record: ProgressState, data: ProgressData): void {
  if (present(data.message)) record.message = data.message;
  if (present(data.step)) record.step = data.step;
  if (present(data.total_steps)) record.totalSteps = data.total_steps;
  if (present(data.percent)) record.percent = data.percent;
  else record.percent = ratioPercent(data) ?? record.percent;
}

function finishedWarnings(data: ProgressData): string[] | undefined {
  return Array.isArray(data.processing_errors) && data.processing_errors.length > 0
    ? [...data.processing_errors]
    : undefined;
}

// The phases of an upload or a processing run; the analysis has its own.
function applyTaskPhase(
  record: ProgressState,
  phase: string | null,
  data: ProgressData,
  failed: string,
): void {
  if (phase === 'started') {
    record.active = true;
    record.error = null;
    record.processingErrors = [];
  } else if (phase === 'complete') {
    record.active = false;
    record.percent = 100;
    record.processingErrors = finishedWarnings(data) ?? record.processingErrors;
  } else if (phase === 'error') {
    record.active = false;
    record.error = present(data.message) ? data.message : failed;
  }
}

function splitEvent(event: string): { domain: string; phase: string | null } {
  const parts = event.split(':');
  return { domain: parts[0], phase: parts.length > 1 ? parts[1] : null };
}

function applyUpload(
  current: ProgressState,
  message: ProgressMessage,
  phase: string | null,
): ProgressState {
  const record = { ...current };
  const { data } = message;
  if (phase === 'started') record.sessionId = NIL_SESSION_ID;
  if (message.session_id !== NIL_SESSION_ID && record.sessionId === NIL_SESSION_ID) {
    record.sessionId = message.session_id;
  }
  if (
    record.active &&
    (message.session_id === record.sessionId || message.session_id === NIL_SESSION_ID)
  ) {
    record.domain = 'upload';
    record.phase = phase;
    applyCounters(record, data);
    applyTaskPhase(record, phase, data, 'Upload failed');
  }
  return record;
}

function applyProcessing(
  current: ProgressState,
  message: ProgressMessage,
  phase: string | null,
): ProgressState {
  const record = { ...current, sessionId: message.session_id, domain: 'processing', phase };
  const { data } = message;
  applyCounters(record, data);
  applyTaskPhase(record, phase, data, 'Processing failed');
  return record;
}

function applyAnalysis(
  current: ProgressState | undefined,
  message: ProgressMessage,
  phase: string | null,
): ProgressState {
  const base = current ?? {
    ...emptyProgressState(),
    sessionId: message.session_id,
    active: true,
    domain: 'analysis',
  };
  const record = { ...base, phase };
  const { data } = message;
  if (present(data.message)) record.message = data.message;
  if (data.job_id) record.jobId = data.job_id;
  if (data.result_id) record.resultId = data.result_id;
  if (present(data.elapsed_seconds)) record.elapsedSeconds = data.elapsed_seconds;
  if (present(data.attempt)) record.attempt = data.attempt;
  if (present(data.max_attempts)) record.maxAttempts = data.max_attempts;
  record.retryDelaySeconds = present(data.retry_delay_seconds) ? data.retry_delay_seconds : null;
  if (data.duplicate === true) record.duplicate = true;
  applyCounters(record, data);
  if (phase === 'queued') {
    record.active = true;
    record.error = null;
    record.processingErrors = [];
  } else if (phase === 'started') {
    record.active = true;
    record.error = null;
  } else if (phase === 'complete') {
    record.active = false;
    record.percent = 100;
  } else if (phase === 'error') {
    record.active = false;
    record.error = present(data.message) ? data.message : 'Analysis failed';
  }
  return record;
}

// Another domain reaches the running upload of its session: counters and phase only.
function applyOther(
  current: ProgressState,
  message: ProgressMessage,
  phase: string | null,
): ProgressState | null {
  if (!current.active || message.session_id !== current.sessionId) return null;
  const record = { ...current, phase };
  const { data } = message;
  if (present(data.message)) record.message = data.message;
  if (present(data.step)) record.step = data.step;
  if (present(data.total_steps)) record.totalSteps = data.total_steps;
  record.percent = ratioPercent(data) ?? record.percent;
  return record;
}

function withoutKey(
  map: Record<string, ProgressState>,
  key: string,
): Record<string, ProgressState> {
  const next = { ...map };
  delete next[key];
  return next;
}

export const useProgressStore = create<ProgressStore>()((set, get) => ({
  upload: emptyProgressState(),
  processing: {},
  analysis: {},

  beginUpload: () =>
    set({
      upload: {
        ...emptyProgressState(),
        active: true,
        message: 'Preparing upload…',
        domain: 'upload',
      },
    }),
  beginProcessing: (sessionId) =>
    set((s) => ({
      processing: {
        ...s.processing,
        [sessionId]: {
          ...emptyProgressState(),
          sessionId,
          active: true,
          message: 'Starting processing…',
          domain: 'processing',
        },
      },
    })),
  beginAnalysis: (sessionId) =>
    set((s) => ({
      analysis: {
        ...s.analysis,
        [sessionId]: {
          ...emptyProgressState(),
          sessionId,
          active: true,
          message: 'Requesting AI analysis…',
          domain: 'analysis',
        },
      },
    })),
  resetUpload: () => set({ upload: emptyProgressState() }),
  resetProcessing: (sessionId) => set((s) => ({ processing: withoutKey(s.processing, sessionId) })),
  resetAnalysis: (sessionId) => set((s) => ({ analysis: withoutKey(s.analysis, sessionId) })),

  handleMessage: (message) => {
    if (
      !message ||
      typeof message.event !== 'string' ||
      !message.data ||
      typeof message.data !== 'object'
    )
      return;
    const { domain, phase } = splitEvent(message.event);
    const state = get();
    if (domain === 'upload') {
      set({ upload: applyUpload(state.upload, message, phase) });
    } else if (domain === 'processing') {
      const current = state.processing[message.session_id];
      if (!current) return;
      set({
        processing: {
          ...state.processing,
          [message.session_id]: applyProcessing(current, message, phase),
        },
      });
    } else if (domain === 'analysis') {
      const current = state.analysis[message.session_id];
      set({
        analysis: {
          ...state.analysis,
          [message.session_id]: applyAnalysis(current, message, phase),
        },
      });
    } else {
      const next = applyOther(state.upload, message, phase);
      if (next) set({ upload: next });
    }
  },
}));
