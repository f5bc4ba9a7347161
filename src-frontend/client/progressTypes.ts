// What the service's progress WebSocket sends.

export const NIL_SESSION_ID = '00000000-0000-0000-0000-000000000000';

export interface ProgressData {
  message?: string;
  step?: number;
  total_steps?: number;
  percent?: number;
  processing_errors?: string[];
  job_id?: string;
  result_id?: string;
  elapsed_seconds?: number;
  attempt?: number;
  max_attempts?: number;
  retry_delay_seconds?: number;
  duplicate?: boolean;
}

/** `event` is a domain ("upload", "processing", "analysis") and a phase joined by a colon. */
export interface ProgressMessage {
  event: string;
  session_id: string;
  data: ProgressData;
}
