// The "Benchmark Lap" tab: choose the reference lap, commit it with a re-processing, and see it.
import { Fragment } from 'react';
import { useProgressStore } from '../../client/progressStore';
import type { LapRecord } from '../../api/sessionTypes';
import { BenchmarkLapSelector } from '../../components/BenchmarkLapSelector';
import type { BenchmarkLap } from '../../components/benchmarkLaps';
import { formatLapTime, isGenericSubSector, shownTime as time } from '../../components/format';
import { ProgressDisplay } from '../../components/ProgressDisplay';
import { Spinner } from '../../components/Spinner';
import { AdminDebugPanel, benchmarkText } from './AdminDebugPanel';

export interface BenchmarkTabProps {
  sessionId: string;
  pending: BenchmarkLap | null;
  committed: BenchmarkLap | null;
  dirty: boolean;
  reprocessing: boolean;
  warnings: string[];
  dataVersion: number;
  benchmarkLaps: LapRecord[];
  isAdmin: boolean;
  onPendingChange: (value: BenchmarkLap | null) => void;
  onRefresh: () => void;
}

function DetailRow({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="benchmark-detail-row">
      <span className="benchmark-detail-label">{label}</span>
      <span className="benchmark-detail-value">{children}</span>
    </div>
  );
}

function BenchmarkDetails({ benchmark, record }: { benchmark: BenchmarkLap; record: LapRecord }) {
  const sectorNames = record.sector_names ?? [];
  const named = sectorNames.map((_, i) =>
    (record.sub_sector_names?.[i] ?? [])
      .map((name, k) => ({ name, time: record.sub_sector_times?.[i]?.[k] }))
      .filter((sub) => !isGenericSubSector(sub.name)),
  );
  const hasBreakdown = sectorNames.some((_, i) => (record.sub_sector_names?.[i] ?? []).length > 0);
  return (
    <div className="benchmark-lap-summary">
      <h3>Benchmark Lap Details</h3>
      <div className="benchmark-lap-details">
        <DetailRow label="Session:">{benchmark.session_name}</DetailRow>
        <DetailRow label="Lap:">Lap {record.lap_number}</DetailRow>
        <DetailRow label="Lap Time:">
          <span className="mono">{formatLapTime(record.lap_time)}</span>
        </DetailRow>
        {sectorNames.length > 0 && (
          <DetailRow label="Sector Times:">
            {sectorNames.map((name, i) => (
              <span key={i} className="benchmark-sector-chip">
                {name}: {time(record.sector_times?.[i])}
              </span>
            ))}
          </DetailRow>
        )}
        {benchmark.throttle_channel && (
          <DetailRow label="Throttle Channel:">{benchmark.throttle_channel}</DetailRow>
        )}
        {benchmark.brake_channel && (
          <DetailRow label="Brake Channel:">{benchmark.brake_channel}</DetailRow>
        )}
      </div>
      {hasBreakdown && (
        <div className="benchmark-subsector-breakdown">
          <h4>Sub-Sector Breakdown</h4>
          <table className="data-table timing-table benchmark-subsector-table">
            <thead>
              <tr>
                <th>Sector</th>
                <th>Sub-Sector</th>
                <th>Time</th>
              </tr>
            </thead>
            <tbody>
              {sectorNames.map((sector, i) => (
                <Fragment key={i}>
                  {named[i].map((sub, k) => (
                    <tr key={k}>
                      {k === 0 && <td rowSpan={named[i].length}>{sector}</td>}
                      <td>{sub.name}</td>
                      <td className="mono">{time(sub.time)}</td>
                    </tr>
                  ))}
                </Fragment>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}

export function BenchmarkTab(props: BenchmarkTabProps) {
  const { sessionId, pending, committed, dirty, reprocessing, warnings, benchmarkLaps } = props;
  const progress = useProgressStore((s) => s.processing[sessionId]);
  const record =
    committed && benchmarkLaps.length > 0
      ? benchmarkLaps.find((lap) => lap.lap_number === committed.lap_number)
      : undefined;
  return (
    <div className="timing-panel">
      <div className="benchmark-lap-section" style={{ marginBottom: '1rem' }}>
        <h3 className="benchmark-lap-heading">
          Benchmark Lap<span className="text-muted"> (centreline for position interpolation)</span>
        </h3>
        <BenchmarkLapSelector
          value={pending}
          onChange={props.onPendingChange}
          currentSessionId={sessionId}
          disabled={reprocessing}
        />
        <div className="benchmark-refresh-row">
          <button
            type="button"
            className={dirty ? 'btn btn-primary btn-sm' : 'btn btn-secondary btn-sm'}
            disabled={!dirty || reprocessing}
            onClick={props.onRefresh}
          >
            {reprocessing ? (
              <>
                <Spinner size="sm" /> Processing…
              </>
            ) : (
              '↻ Refresh Data'
            )}
          </button>
          {dirty && !reprocessing && (
            <span className="text-muted" style={{ fontSize: 12 }}>
              Reference options changed — click Refresh to reprocess
            </span>
          )}
        </div>
      </div>
      {reprocessing && progress && <ProgressDisplay progress={progress} />}
      {warnings.length > 0 && (
        <div className="alert alert-warning" style={{ marginTop: '0.75rem' }}>
          <strong>⚠ Processing Warning{warnings.length > 1 ? 's' : ''}</strong>
          <ul>
            {warnings.map((warning, i) => (
              <li key={i}>{warning}</li>
            ))}
          </ul>
        </div>
      )}
      {committed && record && <BenchmarkDetails benchmark={committed} record={record} />}
      {!committed && (
        <div className="empty-state">
          <h3>No Benchmark Lap Selected</h3>
          <p>
            Select a benchmark session and lap above to enable position alignment and detailed
            timing comparisons.
          </p>
        </div>
      )}
      {props.isAdmin && (
        <AdminDebugPanel
          lines={[
            '🔧 Debug (Reference)',
            `Committed benchmark: ${benchmarkText(committed)}`,
            `Pending benchmark: ${benchmarkText(pending)}`,
            `Dirty: ${dirty} | DataVersion: ${props.dataVersion}`,
            `Benchmark laps loaded: ${benchmarkLaps.length}`,
          ]}
        />
      )}
    </div>
  );
}
