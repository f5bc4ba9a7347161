// Pieces the telemetry chart's two charts share. They are elements, not components: the chart
// library reads its axes and lines among the chart's own children.
import { Line, ReferenceLine, Tooltip, XAxis, YAxis } from 'recharts';
import { ChartTooltip, DELTA_T_COLOR } from '../ChartTooltip';
import type { XAxisMode } from '../telemetryChartData';

const noDecimals = (value: number) => value.toFixed(0);
const X_AXIS_HEIGHT = 48;
// Five-digit ticks ("-1500", "12000") and the rotated title side by side.
export const Y_AXIS_WIDTH = 72;

export const chartTooltip = (mode: XAxisMode) => (
  <Tooltip content={(props) => <ChartTooltip {...props} xAxisMode={mode} />} />
);

export function scopeXAxis(mode: XAxisMode, tickFontSize?: number) {
  const axisLabel = mode === 'time' ? 'Time in scope (s)' : 'Distance in scope (m)';
  return (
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
}

/** The ΔT axis, on the right of the main chart or on the left of its own. */
export function deltaYAxis(orientation: 'left' | 'right') {
  const right = orientation === 'right';
  return (
    <YAxis
      yAxisId="deltaT"
      orientation={orientation}
      {...(right ? { width: Y_AXIS_WIDTH } : {})}
      stroke={DELTA_T_COLOR}
      tick={{ fill: DELTA_T_COLOR, fontSize: 11 }}
      label={{
        value: 'ΔT (s)',
        angle: right ? 90 : -90,
        position: right ? 'insideRight' : 'insideLeft',
        fill: DELTA_T_COLOR,
      }}
    />
  );
}

/** The ΔT line over its zero line. */
export const deltaParts = (laidOut: boolean) => (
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
