// Administrators' view of the shown analysis run and how its clips map to local videos.
import type { AnalysisResult } from '../../api/analysisTypes';
import { REF_PREFIX, type VideoFileMap } from '../../components/findings/clipPairs';
import { expectedVideoName } from '../../components/video/videoTexts';
import { inDesktopShell } from '../../client/bridge';
import { clipIds } from './findingVideoMap';

interface Props {
  analysis: AnalysisResult;
  runCount: number;
  selectedKey: string | null;
  sessionFolder: string | undefined;
  sessionFileName: string | undefined;
  benchmarkFileName: string | undefined;
  videoFileMap: VideoFileMap;
}

const NONE = '<none>';
const or = (value: unknown) =>
  value === undefined || value === null || value === '' ? NONE : String(value);

export function AnalysisDebugPanel(p: Props) {
  const findings = p.analysis.findings ?? [];
  const ids = clipIds(p.analysis);
  const all = [...new Set([...ids.driver, ...ids.benchmark])];
  const urlOf = (id: string) => p.videoFileMap[id] ?? p.videoFileMap[REF_PREFIX + id];
  const mapped = all.filter((id) => urlOf(id));
  const unmapped = all.filter((id) => !urlOf(id));
  const keys = Object.keys(p.videoFileMap);
  const list = (values: string[]) => (values.length > 0 ? values.join(', ') : 'none');
  return (
    <div className="admin-debug-panel">
      <div>🔧 Debug (Findings Video)</div>
      <div>
        analysis.id: {or(p.analysis.id)} | persisted_result_id: {or(p.analysis.persisted_result_id)}
      </div>
      <div>analysis.status: {or(p.analysis.status)}</div>
      <div>
        allAnalyses count: {p.runCount} | selectedId: {or(p.selectedKey)}
      </div>
      <div>findings count: {findings.length}</div>
      <div>inDesktopShell: {String(inDesktopShell())}</div>
      <div>vboDir: {p.sessionFolder || '<not set>'}</div>
      <div>
        session VBO: {or(p.sessionFileName)} | benchmark VBO: {or(p.benchmarkFileName)}
      </div>
      <div>Derived session video: {or(expectedVideoName(p.sessionFileName))}</div>
      <div>Derived benchmark video: {or(expectedVideoName(p.benchmarkFileName))}</div>
      <div>videoFileMap keys: {keys.length > 0 ? keys.join(', ') : '<empty>'}</div>
      {findings.length > 0 && (
        <>
          <div>
            Findings total: {findings.length} | with driver vids:{' '}
            {findings.filter((f) => (f.video_references?.length ?? 0) > 0).length} | with benchmark
            vids: {findings.filter((f) => (f.reference_video_references?.length ?? 0) > 0).length}
          </div>
          <div>
            Unique video_file_ids — driver: [{list(ids.driver)}] | benchmark: [{list(ids.benchmark)}
            ]
          </div>
          <div>
            Mapped ({mapped.length}):{' '}
            {mapped.length > 0
              ? mapped.map((id) => `${id} → ${urlOf(id)!.slice(0, 80)}…`).join(' | ')
              : 'none'}
          </div>
          <div style={unmapped.length > 0 ? { color: 'var(--accent-danger)' } : undefined}>
            Unmapped ({unmapped.length}): {unmapped.length > 0 ? unmapped.join(', ') : 'none ✓'}
          </div>
        </>
      )}
    </div>
  );
}
