import type { CSSProperties } from 'react';
import { deltaTText, type XAxisMode } from './telemetryChartData';

export const DELTA_T_COLOR = '#00e5ff';

export interface TooltipLine {
  name?: string | number;
  value?: unknown;
  color?: string;
  dataKey?: unknown;
  payload?: { deltaT?: number };
}

export interface ChartTooltipProps {
  active?: boolean;
  payload?: readonly TooltipLine[];
  label?: unknown;
  xAxisMode: XAxisMode;
}

const BOX: CSSProperties = {
  background: '#1e1e2e',
  border: '1px solid #444',
  borderRadius: 6,
  padding: '8px 12px',
  fontSize: 12,
  lineHeight: 1.6,
};

export function ChartTooltip({ active, payload, label, xAxisMode }: ChartTooltipProps) {
  if (!active || !payload || payload.length === 0) return null;
  const time = xAxisMode === 'time';
  const deltaT = payload[0].payload?.deltaT;
  const delta = deltaT === undefined ? null : deltaTText(deltaT);
  return (
    <div className="chart-tooltip" style={BOX}>
      <div style={{ color: '#ccc', marginBottom: 4 }}>
        {time ? 'Time' : 'Distance'}: {Number(label).toFixed(1)}
        {time ? 's' : 'm'}
      </div>
      {payload
        .filter((line) => line.dataKey !== 'deltaT')
        .map((line, i) => (
          <div key={i} style={{ color: line.color }}>
            {line.name}: {Number(line.value).toFixed(3)}
          </div>
        ))}
      {delta && (
        <div
          className="chart-tooltip-delta"
          style={{
            color: DELTA_T_COLOR,
            fontWeight: 600,
            borderTop: '1px solid #444',
            marginTop: 4,
            paddingTop: 4,
          }}
        >
          {delta.value}
          {delta.remark && (
            <span style={{ fontWeight: 400, color: '#888', marginLeft: 6 }}>{delta.remark}</span>
          )}
        </div>
      )}
    </div>
  );
}
