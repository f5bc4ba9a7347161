import clsx from 'clsx';
import type { Finding } from '../../api/analysisTypes';
import { Badge } from '../Badge';
import { AffectedPills, GainIndicator, SupportingData } from './FindingDetails';
import { FindingVideoComparison } from './FindingVideoComparison';
import type { VideoFileMap } from './clipPairs';
import {
  formatLocalDateTime,
  hasMapPlacement,
  priorityVariant,
  priorityWord,
  severityVariant,
} from './findingFormat';

/** The panel's one note form, shared by all cards. */
export interface NoteForm {
  text: string;
  findingId: string | null;
  setText(text: string): void;
  open(findingId: string): void;
  cancel(): void;
  save(findingId: string): Promise<void>;
}

interface Props {
  finding: Finding;
  number: number;
  open: boolean;
  onToggle(): void;
  note: NoteForm;
  videoFileMap: VideoFileMap;
  onMapVideoFile: (key: string) => void;
  onShowOnMap?: (findingId: string) => void;
}

export function FindingCard({
  finding,
  number,
  open,
  onToggle,
  note,
  videoFileMap,
  onMapVideoFile,
  onShowOnMap,
}: Props) {
  const word = priorityWord(finding);
  const variant = finding.priority
    ? priorityVariant(finding.priority)
    : severityVariant(finding.severity);
  const gain = finding.quantified_gain;
  const subSectors = finding.affected_sub_sectors ?? [];
  const driverClips = finding.video_references ?? [];
  const benchmarkClips = finding.reference_video_references ?? [];
  return (
    <div className={clsx('finding-card', open && 'expanded', `priority-${word}`)}>
      <div className="finding-header" onClick={onToggle}>
        <span className="finding-number">{number}</span>
        <Badge variant={variant}>{word}</Badge>
        <span className="finding-category">{finding.category}</span>
        <h4 className="finding-title">{finding.title}</h4>
        {gain && <span className="gain-chip">+{gain.estimated_gain_s.toFixed(3)}s</span>}
        {subSectors.length > 0 ? (
          <span className="finding-ref">{subSectors.join(', ')}</span>
        ) : (
          <>
            {finding.lap_reference !== undefined && finding.lap_reference !== null && (
              <span className="finding-ref">Lap {finding.lap_reference}</span>
            )}
            {finding.corner_reference && (
              <span className="finding-ref">{finding.corner_reference}</span>
            )}
          </>
        )}
        <span className={clsx('expand-chevron', open && 'open')}>▾</span>
      </div>
      {open && (
        <div className="finding-body">
          <p>{finding.description}</p>
          {finding.action && (
            <>
              <div className="section-label">Recommended Action</div>
              <div className="action-block">{finding.action}</div>
            </>
          )}
          {gain && <GainIndicator gain={gain} />}
          <AffectedPills finding={finding} />
          <SupportingData data={finding.supporting_data} />
          {finding.analysis_method && (
            <div className="analysis-method">
              <div className="section-label">Analysis Method</div>
              <span className="method-tag">{finding.analysis_method}</span>
            </div>
          )}
          {(finding.data_references ?? []).length > 0 && (
            <>
              <div className="section-label">Data References</div>
              <div className="data-refs">
                {finding.data_references!.map((ref, i) => (
                  <span className="data-ref" key={i}>
                    {String(ref.channel)} ({String(ref.start_distance)}m –{' '}
                    {String(ref.end_distance)}
                    m)
                  </span>
                ))}
              </div>
            </>
          )}
          {onShowOnMap && hasMapPlacement(finding) && (
            <button
              type="button"
              className="btn btn-secondary btn-sm"
              style={{ marginTop: '0.5rem' }}
              onClick={(e) => {
                e.stopPropagation();
                onShowOnMap(finding.id);
              }}
            >
              📍 Show on track map
            </button>
          )}
          {(driverClips.length > 0 || benchmarkClips.length > 0) && (
            <FindingVideoComparison
              driverRefs={driverClips}
              benchmarkRefs={benchmarkClips}
              videoFileMap={videoFileMap}
              onMapVideoFile={onMapVideoFile}
            />
          )}
          {(finding.annotations ?? []).length > 0 && (
            <div className="annotations">
              <h5>Notes</h5>
              {finding.annotations!.map((a, i) => (
                <div className="annotation" key={a.id ?? i}>
                  <small>
                    {a.user_email} · {formatLocalDateTime(a.created_at)}
                  </small>
                  <p>{a.text}</p>
                </div>
              ))}
            </div>
          )}
          {note.findingId === finding.id ? (
            <div className="annotation-form">
              <textarea
                rows={3}
                placeholder="Add a note…"
                value={note.text}
                onChange={(e) => note.setText(e.target.value)}
              />
              <div className="annotation-actions">
                <button
                  type="button"
                  className="btn btn-primary btn-sm"
                  onClick={() => void note.save(finding.id)}
                >
                  Save
                </button>
                <button type="button" className="btn btn-secondary btn-sm" onClick={note.cancel}>
                  Cancel
                </button>
              </div>
            </div>
          ) : (
            <button
              type="button"
              className="btn btn-secondary btn-sm"
              onClick={() => note.open(finding.id)}
            >
              Add Note
            </button>
          )}
        </div>
      )}
    </div>
  );
}
