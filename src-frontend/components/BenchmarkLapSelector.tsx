// The form control that chooses a benchmark lap: a session, one of its complete laps (or a
// number typed by hand) and optionally the throttle and brake channels. It keeps no copy of the
// value: every choice goes out through onChange.
import { useAllLaps, useSessionChannels, useSessionIds } from '../api/sessionListQueries';
import { filterCompleteLaps, listedSessionName, type BenchmarkLap } from './benchmarkLaps';
import { ChannelSelector } from './ChannelSelector';
import { Spinner } from './Spinner';

const CHANNEL_ROLES = [
  ['throttle_channel', 'throttle-channel', 'Throttle Channel'],
  ['brake_channel', 'brake-channel', 'Brake Channel'],
] as const;

export interface BenchmarkLapSelectorProps {
  value: BenchmarkLap | null;
  onChange: (value: BenchmarkLap | null) => void;
  currentSessionId?: string;
  excludeSessionId?: string;
  disabled?: boolean;
}

export function BenchmarkLapSelector({
  value,
  onChange,
  currentSessionId,
  excludeSessionId,
  disabled = false,
}: BenchmarkLapSelectorProps) {
  const ids = useSessionIds();
  const sessions = ids.data ?? [];
  const sessionsLoading = ids.isLoading;
  const ownSessionId = currentSessionId ?? excludeSessionId;
  const chosenId = value?.session_id ?? '';
  // Keyed by session, so a late reply for a session no longer chosen is never shown.
  const laps = useAllLaps(chosenId);
  const channelKeys = useSessionChannels(chosenId);
  const error = laps.isError ? 'Failed to load laps' : ids.isError ? 'Failed to load sessions' : '';
  const lapsLoading = laps.isLoading;
  const channels = channelKeys.data ?? [];
  const current = { laps: laps.data };
  const offered = filterCompleteLaps(current?.laps ?? []);
  const bestLap = offered.find((lap) => lap.is_best)?.lap_number;

  const chooseSession = (id: string) => {
    if (!id) return onChange(null);
    const listed = sessions.find((s) => s.id === id);
    onChange({
      session_id: id,
      session_name: listed ? listedSessionName(listed) : id,
      lap_number: 1,
      throttle_channel: undefined,
      brake_channel: undefined,
    });
  };
  const change = (patch: Partial<BenchmarkLap>) => value && onChange({ ...value, ...patch });

  return (
    <div className="benchmark-lap-selector">
      {error && <p className="benchmark-lap-error">{error}</p>}
      <div className="form-group">
        <label htmlFor="benchmark-session">Benchmark Session</label>
        {sessionsLoading ? (
          <div className="benchmark-lap-loading">
            <Spinner size="sm" /> Loading sessions…
          </div>
        ) : (
          <select
            id="benchmark-session"
            value={chosenId}
            disabled={disabled || sessionsLoading}
            onChange={(e) => chooseSession(e.target.value)}
          >
            <option value="">— None (use own session) —</option>
            {sessions.map((s) => (
              <option key={s.id} value={s.id}>
                {listedSessionName(s)}
                {s.id === ownSessionId ? ' (this session)' : ''}
              </option>
            ))}
          </select>
        )}
      </div>
      {value && ownSessionId !== undefined && value.session_id === ownSessionId && (
        <p className="text-muted benchmark-self-hint">
          Using this session as its own benchmark — a clone will be created automatically for
          comparison.
        </p>
      )}
      {value && (
        <>
          <div className="form-group">
            <label htmlFor="benchmark-lap">Benchmark Lap</label>
            {lapsLoading ? (
              <div className="benchmark-lap-loading">
                <Spinner size="sm" /> Loading laps…
              </div>
            ) : offered.length > 0 ? (
              <select
                id="benchmark-lap"
                value={value.lap_number}
                disabled={disabled || lapsLoading}
                onChange={(e) => change({ lap_number: Number(e.target.value) })}
              >
                {offered.map((lap) => (
                  <option key={lap.lap_number} value={lap.lap_number}>
                    {lap.lap_number === bestLap ? '★ ' : ''}Lap {lap.lap_number}
                  </option>
                ))}
              </select>
            ) : (
              <div className="benchmark-lap-inline">
                <input
                  id="benchmark-lap"
                  type="number"
                  min={1}
                  value={value.lap_number}
                  disabled={disabled}
                  onChange={(e) => change({ lap_number: Math.max(1, Number(e.target.value) || 0) })}
                />
                <span className="text-muted">No lap data found – enter manually</span>
              </div>
            )}
          </div>
          {channels.length > 0 && (
            <div className="channel-selectors">
              <div className="form-row">
                {CHANNEL_ROLES.map(([key, id, label]) => (
                  <ChannelSelector
                    key={key}
                    id={id}
                    label={label}
                    noneLabel="— None (use g-force angle) —"
                    channels={channels}
                    value={value[key]}
                    disabled={disabled}
                    onChange={(channel) => change({ [key]: channel })}
                  />
                ))}
              </div>
              <p className="text-muted channel-hint">
                Select the telemetry channels to detect throttle and brake input. If omitted, the
                g-force angle is used as a fallback.
              </p>
            </div>
          )}
        </>
      )}
    </div>
  );
}
