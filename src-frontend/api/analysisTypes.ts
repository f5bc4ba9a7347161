// The coaching analysis as the pages read it, whatever shape the service answered it in.

export type AnalysisStatus = 'pending' | 'running' | 'complete' | 'error';
export type FindingSeverity = 'info' | 'suggestion' | 'warning' | 'critical';

export interface VideoReference {
  video_file_id: string;
  start_timestamp_ms: number;
  end_timestamp_ms: number;
  label: string;
  description: string;
  lap_number?: number;
  sector_number?: number;
  scope_id?: string;
  distance_m?: number;
  sub_sector?: string;
  avi_time?: number;
  exit_avi_time?: number;
  avi_file_index?: number;
}

export interface QuantifiedGain {
  estimated_gain_s: number;
  confidence: number;
  basis: string;
}

/** A finding's stretch of a channel, in metres along the lap. */
export interface DataReference {
  channel?: string;
  start_distance?: number;
  end_distance?: number;
  [field: string]: unknown;
}

export interface TransitionReference {
  driver_station_s?: number;
  reference_station_s?: number;
  [field: string]: unknown;
}

export interface FindingAnnotation {
  id?: string;
  user_email?: string;
  created_at?: string;
  text?: string;
  [field: string]: unknown;
}

export interface Finding {
  id: string;
  category: string;
  severity: FindingSeverity;
  priority?: string;
  title: string;
  description: string;
  action?: string;
  supporting_data?: Record<string, unknown>;
  lap_reference?: number;
  corner_reference?: string;
  affected_laps?: number[];
  affected_sectors?: number[];
  affected_sub_sectors?: string[];
  data_references?: DataReference[];
  transition_references?: TransitionReference[];
  video_references?: VideoReference[];
  reference_video_references?: VideoReference[];
  quantified_gain: QuantifiedGain | null;
  analysis_method?: string;
  annotations?: FindingAnnotation[];
}

export interface AnalysisResult {
  id: string;
  session_id: string;
  status: AnalysisStatus;
  triggered_by: string;
  triggered_at: string;
  completed_at?: string;
  findings: Finding[];
  executive_summary?: string;
  total_potential_gain_s?: number;
  driver_name?: string;
  track_name?: string;
  session_date?: string;
  laps_analysed?: unknown[];
  reference_lap_number?: number;
  best_lap_time_s?: number;
  avg_lap_time_s?: number;
  agent_model?: string;
  agent_version?: string;
  analysis_timestamp?: string;
  max_recommendations?: number;
  persisted_result_id?: string;
}

export interface AnalysisOptions {
  max_recommendations?: number | null;
  focus_laps?: number[];
  focus_sectors?: unknown[];
  additional_context?: string;
}
