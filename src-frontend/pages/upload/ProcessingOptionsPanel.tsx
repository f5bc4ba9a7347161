// What the service does with the upload: smoothing, position interpolation and the benchmark lap.
import { BenchmarkLapSelector } from '../../components/BenchmarkLapSelector';
import { ProcessingToggles, SmoothingField } from '../shared/processingFields';
import type { OptionValues } from './useUploadForm';

interface Props {
  options: OptionValues;
  setOption<K extends keyof OptionValues>(option: K, value: OptionValues[K]): void;
  disabled: boolean;
}

export function ProcessingOptionsPanel({ options, setOption, disabled }: Props) {
  return (
    <div className="processing-options-panel">
      <div className="processing-options-title">Processing Options</div>
      <ProcessingToggles
        smoothing={options.smoothing}
        position={options.position}
        onSmoothing={(on) => setOption('smoothing', on)}
        onPosition={(on) => setOption('position', on)}
      />
      {(options.smoothing || options.position) && (
        <SmoothingField
          id="smoothing-context"
          name="smoothing-context"
          value={options.smoothingContext}
          onValue={(value) => setOption('smoothingContext', value)}
        />
      )}
      <div className="benchmark-lap-section">
        <h4 className="benchmark-lap-heading">
          Benchmark Lap<span className="text-muted"> (optional)</span>
        </h4>
        <p className="text-muted benchmark-lap-hint">
          Select a lap from a previously uploaded session to use as the centreline benchmark for
          position interpolation.
        </p>
        <BenchmarkLapSelector
          value={options.benchmark}
          onChange={(benchmark) => setOption('benchmark', benchmark)}
          disabled={disabled}
        />
      </div>
    </div>
  );
}
