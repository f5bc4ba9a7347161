// The "Charts" tab: the session's channels against distance or time within the scope, the
// benchmark's as dashed lines over them, and ΔT along the distance axis.
import { CartesianGrid, Legend, Line, LineChart, ResponsiveContainer, YAxis } from 'recharts';
import type { ChannelSeries } from '../api/sessionTypes';
import {
  chartTooltip,
  deltaParts,
  deltaYAxis,
  scopeXAxis,
  Y_AXIS_WIDTH,
} from './telemetryChart/chartParts';
import { useChartModel } from './telemetryChart/useChartModel';
import type { XAxisMode } from './telemetryChartData';

export { DELTA_T_COLOR } from './ChartTooltip';
export const CHART_COLORS = ['#3b82f6', '#ef4444', '#22c55e', '#f59e0b', '#8b5cf6', '#ec4899'];

export interface TelemetryChartProps {
  data: ChannelSeries[];
  benchmarkData?: ChannelSeries[];
  benchmarkName?: string;
  xAxisMode?: XAxisMode;
}

const NONE: ChannelSeries[] = [];

export function TelemetryChart({
  data,
  benchmarkData = NONE,
  benchmarkName,
  xAxisMode = 'distance',
}: TelemetryChartProps) {
  const { mode, rows, laidOut, hasBenchmark, deltaInline, deltaBelow } = useChartModel(
    data,
    benchmarkData,
    xAxisMode,
  );
  if (data.length === 0)
    return (
      <div className="empty-state">
        <p>Select channels to display chart data.</p>
      </div>
    );
  const refSuffix = benchmarkName ? ` (${benchmarkName})` : ' (ref)';
  return (
    <>
      <div className="chart-container">
        <ResponsiveContainer width="100%" height={400}>
          <LineChart data={rows}>
            {laidOut && <CartesianGrid strokeDasharray="3 3" stroke="#333" />}
            {scopeXAxis(mode)}
            {/* Axes and lines are keyed by channel: keyed by place, an axis would keep the
                state of the channel that stood there before one was taken away. */}
            {data.map((s, i) => (
              <YAxis
                key={`axis-${s.channel}`}
                yAxisId={s.channel}
                orientation={i % 2 === 0 ? 'left' : 'right'}
                stroke={CHART_COLORS[i % 6]}
                width={Y_AXIS_WIDTH}
                // A title on the outer edge: on the inner one it would lie over the tick labels
                // of a right-hand axis.
                label={{
                  value: `${s.channel} (${s.unit})`,
                  ...(i % 2 === 0
                    ? { angle: -90, position: 'insideLeft' }
                    : { angle: 90, position: 'insideRight' }),
                }}
              />
            ))}
            {deltaInline && deltaYAxis('right')}
            {chartTooltip(mode)}
            <Legend itemSorter="value" />
            {data.map((s, i) => (
              <Line
                key={`line-${s.channel}`}
                yAxisId={s.channel}
                dataKey={s.channel}
                name={s.channel}
                type="monotone"
                stroke={CHART_COLORS[i % 6]}
                strokeWidth={2}
                dot={false}
                connectNulls
                isAnimationActive={false}
                hide={!laidOut}
              />
            ))}
            {hasBenchmark &&
              benchmarkData.map((s, j) => (
                <Line
                  key={`ref-${s.channel}`}
                  yAxisId={s.channel}
                  dataKey={`ref_${s.channel}`}
                  name={`${s.channel}${refSuffix}`}
                  type="monotone"
                  stroke={CHART_COLORS[j % 6]}
                  strokeWidth={1.5}
                  strokeDasharray="6 3"
                  strokeOpacity={0.7}
                  dot={false}
                  connectNulls
                  isAnimationActive={false}
                  hide={!laidOut}
                />
              ))}
            {deltaInline && deltaParts(laidOut)}
          </LineChart>
        </ResponsiveContainer>
      </div>
      {deltaBelow && (
        <div className="delta-subchart">
          <ResponsiveContainer width="100%" height={140}>
            <LineChart data={rows}>
              {laidOut && <CartesianGrid strokeDasharray="3 3" stroke="#2a2a3a" />}
              {scopeXAxis(mode, 11)}
              {deltaYAxis('left')}
              {deltaParts(laidOut)}
              {chartTooltip(mode)}
            </LineChart>
          </ResponsiveContainer>
        </div>
      )}
    </>
  );
}
