import clsx from 'clsx';
import type { ChannelSeries } from '../../api/sessionTypes';
import { ChannelSelector } from '../../components/ChannelSelector';
import { TelemetryChart } from '../../components/TelemetryChart';
import { defaultChannels } from './defaultChannels';

export interface ChartsTabProps {
  channels: string[];
  selectedChannels: string[];
  onChannels: (channels: string[]) => void;
  xAxisMode: 'distance' | 'time';
  onXAxisMode: (mode: 'distance' | 'time') => void;
  data: ChannelSeries[];
  benchmarkData: ChannelSeries[];
  benchmarkName: string | undefined;
}

export function ChartsTab(props: ChartsTabProps) {
  const { channels, selectedChannels } = props;
  const toggle = (key: string) => {
    const next = selectedChannels.includes(key)
      ? selectedChannels.filter((c) => c !== key)
      : [...selectedChannels, key];
    // the selection never stays empty
    props.onChannels(next.length > 0 ? next : (defaultChannels(channels) ?? []));
  };
  return (
    <div className="charts-panel">
      <div className="chart-controls">
        <ChannelSelector
          label="Channels:"
          channels={channels}
          selected={selectedChannels}
          onToggle={toggle}
        />
        <div className="xaxis-selector">
          <label>X-Axis:</label>
          <div className="period-toggle">
            {(['distance', 'time'] as const).map((mode) => (
              <button
                type="button"
                key={mode}
                className={clsx('toggle-btn', props.xAxisMode === mode && 'active')}
                onClick={() => props.onXAxisMode(mode)}
              >
                {mode === 'distance' ? 'Distance' : 'Time'}
              </button>
            ))}
          </div>
        </div>
      </div>
      <TelemetryChart
        data={props.data}
        benchmarkData={props.benchmarkData}
        benchmarkName={props.benchmarkName}
        xAxisMode={props.xAxisMode}
      />
    </div>
  );
}
