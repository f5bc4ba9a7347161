// Where the user chooses telemetry channels: several at once as chips (the charts), or one from a
// list that starts with a "none" choice (the benchmark's throttle and brake).
import clsx from 'clsx';

interface Common {
  label: string;
  channels: string[];
}

export interface SeveralChannels extends Common {
  selected: string[];
  onToggle: (channel: string) => void;
}

export interface OneChannel extends Common {
  id: string;
  /** The first choice, which stands for no channel. */
  noneLabel: string;
  value: string | undefined;
  disabled?: boolean;
  onChange: (channel: string | undefined) => void;
}

export type ChannelSelectorProps = SeveralChannels | OneChannel;

export function ChannelSelector(props: ChannelSelectorProps) {
  if ('selected' in props) {
    const { selected, onToggle } = props;
    return (
      <div className="channel-selector">
        <label>{props.label}</label>
        <div className="channel-chips">
          {props.channels.map((key, i) => (
            // channel lists may repeat a key, so chips are keyed by position
            <button
              type="button"
              key={i}
              className={clsx('chip', selected.includes(key) && 'active')}
              onClick={() => onToggle(key)}
            >
              {key}
            </button>
          ))}
        </div>
      </div>
    );
  }
  return (
    <div className="form-group">
      <label htmlFor={props.id}>{props.label}</label>
      <select
        id={props.id}
        value={props.value ?? ''}
        disabled={props.disabled}
        onChange={(e) => props.onChange(e.target.value || undefined)}
      >
        <option value="">{props.noneLabel}</option>
        {props.channels.map((c) => (
          <option key={c} value={c}>
            {c}
          </option>
        ))}
      </select>
    </div>
  );
}
