// What the session page hands to its Video and Analysis tabs. The page owns this state so that
// it outlives a tab switch and so that the two tabs and the track map see the same folders,
// the same analysis run and the same video files.
import type { Dispatch, SetStateAction } from 'react';
import type { AnalysisOptions, AnalysisResult } from '../../api/analysisTypes';
import type {
  AviTimes,
  LapRecord,
  SectorHierarchy,
  TelemetrySession,
} from '../../api/sessionTypes';
import type { BenchmarkLap } from '../../components/benchmarkLaps';

/** The dual video panel's inputs. */
export interface VideoTabProps {
  /** The session's source file name. */
  vboFileName: string | undefined;
  /** The session folder: stored under "vboDir:{id}", or chosen on the Video tab. */
  vboDir: string | undefined;
  /** The complete valid laps. */
  laps: LapRecord[];
  /** The committed benchmark, never the pending one. */
  benchmarkLap: BenchmarkLap | null;
  benchmarkLaps: LapRecord[];
  benchmarkVboFileName: string | undefined;
  /** The effective benchmark folder: this visit's override, else the benchmark's stored one. */
  benchmarkVboDir: string | undefined;
  sessionAviTimes: AviTimes | undefined;
  benchmarkAviTimes: AviTimes | undefined;
  sectorHierarchy: SectorHierarchy;
}

/** Video file map: a driver clip's video_file_id, or "ref::" + the id for a benchmark clip, to
 * a playable address. */
export type VideoFileMap = Record<string, string>;

/** The Analysis tab's inputs: the hook's analysis data, the page's folders and show-on-map, and
 * the tab's state kept by the page (with its setters). */
export interface AnalysisTabProps {
  session: TelemetrySession;
  /** The run shown is `session.analysis`; set it with `patchSession({analysis, has_analysis})`. */
  patchSession: (fields: Partial<TelemetrySession>) => void;
  allAnalyses: AnalysisResult[];
  analysesLoading: boolean;
  setAnalyses: (list: AnalysisResult[]) => void;
  validLaps: LapRecord[];
  benchmarkVboFileName: string | undefined;
  /** The session folder, as on the Video tab. */
  vboDir: string | undefined;
  /** The effective benchmark folder, as on the Video tab. */
  benchmarkVboDir: string | undefined;
  isAdmin: boolean;
  /** Selects the finding's lap, clears the sector and sub-sector and opens the Track Map tab
   * with the finding selected. */
  onShowOnMap: (findingId: string) => void;
  /** Key of the selected run (persisted_result_id, else id); null until one is chosen. */
  selectedRunId: string | null;
  setSelectedRunId: Dispatch<SetStateAction<string | null>>;
  analysisOptions: AnalysisOptions;
  setAnalysisOptions: Dispatch<SetStateAction<AnalysisOptions>>;
  /** Whether the re-run options form is shown. */
  optionsShown: boolean;
  setOptionsShown: Dispatch<SetStateAction<boolean>>;
  /** True while a run started on this page is awaited. */
  analysing: boolean;
  setAnalysing: Dispatch<SetStateAction<boolean>>;
  videoFileMap: VideoFileMap;
  setVideoFileMap: Dispatch<SetStateAction<VideoFileMap>>;
}
