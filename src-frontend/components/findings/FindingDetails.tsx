// The parts of an open finding card that show its figures.
import type { Finding, QuantifiedGain } from '../../api/analysisTypes';
import { formatPercent, humanizeKey, supportingValueText } from './findingFormat';

export function GainIndicator({ gain }: { gain: QuantifiedGain }) {
  const percent = formatPercent(gain.confidence);
  return (
    <div className="gain-indicator">
      <span className="gain-value">+{gain.estimated_gain_s.toFixed(3)}s</span>
      <div className="confidence-bar">
        <div className="confidence-fill" style={{ width: percent }} />
      </div>
      <span className="gain-confidence">{percent} confidence</span>
      {gain.basis && <div className="gain-basis">{gain.basis}</div>}
    </div>
  );
}

export function SupportingData({ data }: { data: Record<string, unknown> | undefined }) {
  const entries = Object.entries(data ?? {}).filter(([, v]) => v !== null && v !== undefined);
  if (entries.length === 0) return null;
  return (
    <div>
      <div className="section-label">Supporting Data</div>
      <div className="supporting-data-grid">
        {entries.map(([key, value]) => (
          <div className="supporting-data-item" key={key}>
            <span className="supporting-data-key">{humanizeKey(key)}</span>
            <span className="supporting-data-val mono">{supportingValueText(value)}</span>
          </div>
        ))}
      </div>
    </div>
  );
}

export function AffectedPills({ finding }: { finding: Finding }) {
  const laps = finding.affected_laps ?? [];
  const sectors = finding.affected_sectors ?? [];
  const subSectors = finding.affected_sub_sectors ?? [];
  if (laps.length + sectors.length + subSectors.length === 0) return null;
  return (
    <div className="affected-pills">
      {laps.length > 0 && (
        <div className="pill-group">
          <span className="pill-label">Laps</span>
          {laps.map((n, i) => (
            <span className="pill" key={i}>
              L{n}
            </span>
          ))}
        </div>
      )}
      {sectors.length > 0 && (
        <div className="pill-group">
          <span className="pill-label">Sectors</span>
          {sectors.map((n, i) => (
            <span className="pill" key={i}>
              S{n}
            </span>
          ))}
        </div>
      )}
      {subSectors.length > 0 && (
        <div className="pill-group">
          <span className="pill-label">Sub-Sectors</span>
          {subSectors.map((name, i) => (
            <span className="scope-pill" key={i}>
              {name}
            </span>
          ))}
        </div>
      )}
    </div>
  );
}
