// The choices sent with a new analysis run, ending with the button that starts it.
import clsx from 'clsx';
import type { AnalysisOptions } from '../../api/analysisTypes';
import type { LapRecord } from '../../api/sessionTypes';
import { Spinner } from '../../components/Spinner';

interface Props {
  options: AnalysisOptions;
  onOptions(options: AnalysisOptions): void;
  validLaps: LapRecord[];
  buttonText: string;
  busy: boolean;
  disabled: boolean;
  onRun(): void;
}

function without<K extends keyof AnalysisOptions>(options: AnalysisOptions, key: K) {
  const copy = { ...options };
  delete copy[key];
  return copy;
}

export function AnalysisOptionsForm({
  options,
  onOptions,
  validLaps,
  buttonText,
  busy,
  disabled,
  onRun,
}: Props) {
  const focus = options.focus_laps ?? [];
  const toggleLap = (lap: number) =>
    onOptions({
      ...options,
      focus_laps: focus.includes(lap) ? focus.filter((l) => l !== lap) : [...focus, lap],
    });
  return (
    <div className="analysis-options-form">
      <div className="form-group">
        <label htmlFor="analysis-max-recommendations">Max Recommendations (1–20)</label>
        <input
          id="analysis-max-recommendations"
          type="number"
          min={1}
          max={20}
          placeholder="5"
          value={options.max_recommendations ?? ''}
          onChange={(e) => {
            const text = e.currentTarget.value;
            onOptions(
              text === ''
                ? without(options, 'max_recommendations')
                : { ...options, max_recommendations: Number(text) },
            );
          }}
        />
      </div>
      {validLaps.length > 0 && (
        <div className="form-group">
          <label>Focus Laps</label>
          <p className="text-muted" style={{ fontSize: 12 }}>
            Select the laps that best represent your ability in the car. This helps the Korvin focus
            on your strongest efforts and produce more relevant coaching insights.
          </p>
          <div className="channel-chips">
            {validLaps.map((lap) => (
              <button
                type="button"
                key={lap.lap_number}
                className={clsx('chip', focus.includes(lap.lap_number) && 'active')}
                onClick={() => toggleLap(lap.lap_number)}
              >
                L{lap.lap_number}
              </button>
            ))}
          </div>
        </div>
      )}
      <div className="form-group">
        <label htmlFor="analysis-context">Additional Context (optional)</label>
        <textarea
          id="analysis-context"
          rows={3}
          placeholder="E.g. 'I was struggling with understeer at turn 3'"
          value={options.additional_context ?? ''}
          onChange={(e) => {
            const text = e.currentTarget.value;
            onOptions(
              text === ''
                ? without(options, 'additional_context')
                : { ...options, additional_context: text },
            );
          }}
        />
      </div>
      <button type="button" className="btn btn-primary" disabled={disabled} onClick={onRun}>
        {busy && (
          <>
            <Spinner size="sm" />{' '}
          </>
        )}
        {buttonText}
      </button>
    </div>
  );
}
