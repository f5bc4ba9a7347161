// What the telemetry chart draws from: the rows in the chosen axis, the ΔT tables where the
// benchmark is drawn along distance, where ΔT goes, and whether the charts have laid out.
import { useMemo } from 'react';
import type { ChannelSeries } from '../../api/sessionTypes';
import {
  buildChartRows,
  buildTimeByDistance,
  originsOf,
  type XAxisMode,
} from '../telemetryChartData';
import { useLayoutSettled } from '../useLayoutSettled';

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

export function useChartModel(
  data: ChannelSeries[],
  benchmarkData: ChannelSeries[],
  xAxisMode: XAxisMode,
) {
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
  return {
    mode,
    rows,
    laidOut,
    hasBenchmark,
    /** ΔT on the main chart's own axis, for one or two channels. */
    deltaInline: computeDelta && data.length <= 2,
    /** ΔT on a chart of its own below, for three channels or more. */
    deltaBelow: computeDelta && data.length >= 3,
  };
}

export type ChartModel = ReturnType<typeof useChartModel>;
