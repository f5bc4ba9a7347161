// The findings' clip keys mapped to playable local videos: found from the session and
// benchmark folders, or chosen by hand.
import type { AnalysisResult } from '../../api/analysisTypes';
import { resolveVideoPath, toVideoUrl, videoIdPath } from '../../api/videoLocation';
import { REF_PREFIX } from '../../components/findings/clipPairs';

export interface ClipIds {
  driver: string[];
  benchmark: string[];
}

export function clipIds(analysis: AnalysisResult): ClipIds {
  const driver = new Set<string>();
  const benchmark = new Set<string>();
  for (const finding of analysis.findings ?? []) {
    for (const ref of finding.video_references ?? [])
      if (ref.video_file_id) driver.add(ref.video_file_id);
    for (const ref of finding.reference_video_references ?? [])
      if (ref.video_file_id) benchmark.add(ref.video_file_id);
  }
  return { driver: [...driver], benchmark: [...benchmark] };
}

export interface MappingInputs {
  analysis: AnalysisResult;
  sessionFileName: string | undefined;
  benchmarkFileName: string | undefined;
  sessionFolder: string;
  benchmarkFolder: string | undefined;
}

/** The keys and URLs of every clip id that has a local file; a failed conversion rejects. */
export async function mapClipVideos(inputs: MappingInputs): Promise<Record<string, string>> {
  const ids = clipIds(inputs.analysis);
  const found: Record<string, string> = {};
  if (ids.driver.length === 0 && ids.benchmark.length === 0) return found;
  const sessionFolder = inputs.sessionFolder;
  const benchmarkFolder = inputs.benchmarkFolder || sessionFolder;
  const [sessionVideo, benchmarkVideo] = await Promise.all([
    inputs.sessionFileName
      ? resolveVideoPath(inputs.sessionFileName, sessionFolder).then((v) => v.path)
      : null,
    inputs.benchmarkFileName
      ? resolveVideoPath(inputs.benchmarkFileName, benchmarkFolder).then((v) => v.path)
      : null,
  ]);
  const sides = { sessionFolder, benchmarkFolder, sessionVideo, benchmarkVideo };
  for (const id of ids.driver) {
    const path = videoIdPath(id, 'driver', sides);
    if (path) found[id] = await toVideoUrl(path);
  }
  for (const id of ids.benchmark) {
    const path = videoIdPath(id, 'benchmark', sides);
    if (!path) continue;
    const url = await toVideoUrl(path);
    found[REF_PREFIX + id] = url;
    if (!ids.driver.includes(id)) found[id] = url;
  }
  return found;
}

/** The map with the computed keys set; the same map when nothing differs. */
export function mergeVideoMap<M extends Record<string, string | undefined>>(
  map: M,
  computed: Record<string, string>,
): M {
  const changed = Object.entries(computed).filter(([key, url]) => map[key] !== url);
  return changed.length === 0 ? map : { ...map, ...Object.fromEntries(changed) };
}
