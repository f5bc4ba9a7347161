// The "Charts" tab: the session's channels against distance or time within the scope, the
// benchmark's as dashed lines over them, and ΔT along the distance axis.
import { useMemo } from 'react';
import {
  CartesianGrid,
  Legend,
  Line,
  LineChart,
  ReferenceLine,
  ResponsiveContainer,
  Tooltip,
  XAxis,
  YAxis,
} from 'recharts';
import type { ChannelSeries } from '../api/sessionTypes';
import { ChartTooltip, DELTA_T_COLOR } from './ChartTooltip';
import {
  buildChartRows,
  buildTimeByDistance,
  originsOf,
  type XAxisMode,
} from './telemetryChartData';
import { useLayoutSettled } from './useLayoutSettled';

export { DELTA_T_COLOR } from './ChartTooltip';
export const CHART_COLORS = ['#3b82f6', '#ef4444', '#22c55e', '#f59e0b', '#8b5cf6', '#ec4899'];

export interface TelemetryChartProps {
  data: ChannelSeries[];
  benchmarkData?: ChannelSeries[];
  benchmarkName?: string;
  xAxisMode?: XAxisMode;
}

const NONE: ChannelSeries[] = [];
const noDecimals = (value: number) => value.toFixed(0);
const X_AXIS_HEIGHT = 48;
// Five-digit ticks ("-1500", "12000") and the rotated title side by side.
const Y_AXIS_WIDTH = 72;

function useTimeTables(data: ChannelSeries[], benchmarkData: ChannelSeries[], enabled: boolean) {
  return useMemo(() => {
    if (!enabled) return undefined;
    const s = originsOf(data, 'distance');
    const b = originsOf(benchmarkData, 'distance');
    return {
      session: buildTimeByDistance(data, s.distance, s.time),
      benchmark: buildTimeByDistance(benchmarkData, b.distance, b.time),
    };
  }, [data, benchmarkData, enabled]);
}

export function TelemetryChart({
  data,
  benchmarkData = NONE,
  benchmarkName,
  xAxisMode = 'distance',
}: TelemetryChartProps) {
  const mode: XAxisMode = xAxisMode === 'time' ? 'time' : 'distance';
  const hasBenchmark = benchmarkData.length > 0;
  const computeDelta = hasBenchmark && mode === 'distance';
  const tables = useTimeTables(data, benchmarkData, computeDelta);
  const rows = useMemo(
    () => buildChartRows({ data, benchmarkData, xAxisMode: mode, tables }),
    [data, benchmarkData, mode, tables],
  );
  // Each line's path is built once per new rows: until the charts have laid themselves out, the
  // lines are registered (the legend lists them) but hidden, and the grid, which before the axes
  // are registered would measure a tick label for every row, is left out.
  const laidOut = useLayoutSettled(rows);
  if (data.length === 0)
    return (
      <div className="empty-state">
        <p>Select channels to display chart data.</p>
      </div>
    );
  const deltaInline = computeDelta && data.length <= 2;
  const deltaBelow = computeDelta && data.length >= 3;
  const axisLabel = mode === 'time' ? 'Time in scope (s)' : 'Distance in scope (m)';
  const tooltip = <Tooltip content={(props) => <ChartTooltip {...props} xAxisMode={mode} />} />;
  const xAxis = (tickFontSize?: number) => (
    <XAxis
      dataKey="scopeX"
      type="number"
      stroke="#888"
      domain={['dataMin', 'dataMax']}
      tickFormatter={noDecimals}
      tick={tickFontSize ? { fontSize: tickFontSize } : undefined}
      // Room for the title below the ticks, so that the legend under the axis never covers it.
      height={X_AXIS_HEIGHT}
      label={{ value: axisLabel, position: 'insideBottom', offset: 0 }}
    />
  );
  const deltaParts = (
    <>
      <ReferenceLine
        y={0}
        yAxisId="deltaT"
        stroke={DELTA_T_COLOR}
        strokeDasharray="4 4"
        strokeOpacity={0.4}
      />
      <Line
        yAxisId="deltaT"
        dataKey="deltaT"
        name="ΔT"
        type="monotone"
        stroke={DELTA_T_COLOR}
        strokeWidth={2}
        dot={false}
        connectNulls={false}
        isAnimationActive={false}
        hide={!laidOut}
      />
    </>
  );
  const refSuffix = benchmarkName ? ` (${benchmarkName})` : ' (ref)';
  return (
    <>
      <div className="chart-container">
        <ResponsiveContainer width="100%" height={400}>
          <LineChart data={rows}>
            {laidOut && <CartesianGrid strokeDasharray="3 3" stroke="#333" />}
            {xAxis()}
            {data.map((s, i) => (
              <YAxis
                key={`axis-${i}`}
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
            {deltaInline && (
              <YAxis
                yAxisId="deltaT"
                orientation="right"
                width={Y_AXIS_WIDTH}
                stroke={DELTA_T_COLOR}
                tick={{ fill: DELTA_T_COLOR, fontSize: 11 }}
                label={{
                  value: 'ΔT (s)',
                  angle: 90,
                  position: 'insideRight',
                  fill: DELTA_T_COLOR,
                }}
              />
            )}
            {tooltip}
            <Legend itemSorter="value" />
            {data.map((s, i) => (
              <Line
                key={`line-${i}`}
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
                  key={`ref-${j}`}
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
            {deltaInline && deltaParts}
          </LineChart>
        </ResponsiveContainer>
      </div>
      {deltaBelow && (
        <div className="delta-subchart">
          <ResponsiveContainer width="100%" height={140}>
            <LineChart data={rows}>
              {laidOut && <CartesianGrid strokeDasharray="3 3" stroke="#2a2a3a" />}
              {xAxis(11)}
              <YAxis
                yAxisId="deltaT"
                orientation="left"
                stroke={DELTA_T_COLOR}
                tick={{ fill: DELTA_T_COLOR, fontSize: 11 }}
                label={{
                  value: 'ΔT (s)',
                  angle: -90,
                  position: 'insideLeft',
                  fill: DELTA_T_COLOR,
                }}
              />
              {deltaParts}
              {tooltip}
            </LineChart>
          </ResponsiveContainer>
        </div>
      )}
    </>
  );
}
