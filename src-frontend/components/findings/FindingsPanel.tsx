// One coaching analysis of a session: its state, summary and findings as numbered cards, one
// open at a time, with clips and notes.
import { useState } from 'react';
import type { AnalysisResult } from '../../api/analysisTypes';
import { sessionsApi } from '../../api/sessionsApi';
import { failureText } from '../../client/failureText';
import { Spinner } from '../Spinner';
import { AnalysisSummaryBar } from './AnalysisSummaryBar';
import { FindingCard, type NoteForm } from './FindingCard';
import { formatLocalDateTime } from './findingFormat';
import type { VideoFileMap } from './clipPairs';

export interface FindingsPanelProps {
  analysis: AnalysisResult;
  sessionId: string;
  videoFileMap: VideoFileMap;
  onMapVideoFile: (key: string) => void;
  onDeleteAnalysis?: () => void;
  onShowOnMap?: (findingId: string) => void;
}

export function FindingsPanel({
  analysis,
  sessionId,
  videoFileMap,
  onMapVideoFile,
  onDeleteAnalysis,
  onShowOnMap,
}: FindingsPanelProps) {
  const [openId, setOpenId] = useState<string | null>(null);
  const [noteText, setNoteText] = useState('');
  const [noteFindingId, setNoteFindingId] = useState<string | null>(null);

  if (analysis.status === 'pending' || analysis.status === 'running') {
    return (
      <div className="findings-status">
        <Spinner />
        <p>Analysis is {analysis.status}…</p>
        <p>This may take a few minutes. Results will appear here when ready.</p>
      </div>
    );
  }
  if (analysis.status === 'error') {
    return (
      <div className="findings-status error">
        <p>Analysis failed</p>
        <p>There was an error processing this session. Please try again.</p>
      </div>
    );
  }
  const findings = analysis.findings ?? [];
  if (findings.length === 0) {
    return (
      <div className="findings-status">
        <p>No findings</p>
        <p>The analysis completed but produced no specific findings.</p>
      </div>
    );
  }

  const note: NoteForm = {
    text: noteText,
    findingId: noteFindingId,
    setText: setNoteText,
    open: (id) => setNoteFindingId(id),
    cancel: () => {
      setNoteFindingId(null);
      setNoteText('');
    },
    async save(findingId) {
      if (noteText.trim() === '') return;
      try {
        await sessionsApi.addAnnotation(sessionId, findingId, noteText);
        setNoteText('');
        setNoteFindingId(null);
      } catch (error) {
        window.alert(
          failureText(error, {
            fallback: 'Failed to add annotation',
            denied: 'annotate this session',
          }),
        );
      }
    },
  };

  const confirmDelete = () => {
    if (window.confirm('Delete this analysis? You can always re-run it.')) onDeleteAnalysis?.();
  };

  const when = formatLocalDateTime(analysis.analysis_timestamp || analysis.completed_at);
  const count = findings.length;
  return (
    <div className="findings-list">
      <div className="findings-header">
        <div style={{ display: 'flex', alignItems: 'center', gap: '0.75rem' }}>
          <h3>Analysis Findings</h3>
          {onDeleteAnalysis && (
            <button type="button" className="btn btn-danger btn-sm" onClick={confirmDelete}>
              Delete Analysis
            </button>
          )}
        </div>
        <div className="findings-meta">
          {when} · {count} recommendation{count === 1 ? '' : 's'}
          {analysis.agent_model &&
            ` · ${analysis.agent_model}${analysis.agent_version ? ` v${analysis.agent_version}` : ''}`}
        </div>
      </div>
      <AnalysisSummaryBar analysis={analysis} />
      {analysis.executive_summary && (
        <div className="executive-summary">{analysis.executive_summary}</div>
      )}
      {findings.map((finding, index) => (
        <FindingCard
          key={finding.id ?? index}
          finding={finding}
          number={index + 1}
          open={openId === finding.id}
          onToggle={() => setOpenId(openId === finding.id ? null : finding.id)}
          note={note}
          videoFileMap={videoFileMap}
          onMapVideoFile={onMapVideoFile}
          onShowOnMap={onShowOnMap}
        />
      ))}
    </div>
  );
}
