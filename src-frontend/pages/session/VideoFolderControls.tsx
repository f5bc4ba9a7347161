// The Video tab's folder choice (desktop shell only): where the session's videos are, and where
// the benchmark's are when they lie elsewhere.
const FOLDER_LINE = { fontSize: 12, color: '#888', marginBottom: 8 };
const CHANGE_BUTTON = { fontSize: 11, marginLeft: 8 };

export interface VideoFolderControlsProps {
  sessionFolder: string | undefined;
  /** Whether a benchmark lap is committed. */
  hasBenchmark: boolean;
  benchmarkFolder: string | undefined;
  onChooseSessionFolder: () => void;
  onChooseBenchmarkFolder: () => void;
}

function FolderLine({ text, onChange }: { text: string; onChange: () => void }) {
  return (
    <div style={FOLDER_LINE}>
      {text}
      <button
        type="button"
        className="btn btn-secondary btn-sm"
        style={CHANGE_BUTTON}
        onClick={onChange}
      >
        Change
      </button>
    </div>
  );
}

function FolderAlert({
  text,
  button,
  onChoose,
}: {
  text: string;
  button: string;
  onChoose: () => void;
}) {
  return (
    <div className="alert alert-info">
      {text}{' '}
      <button type="button" className="btn btn-secondary btn-sm" onClick={onChoose}>
        {button}
      </button>
    </div>
  );
}

export function VideoFolderControls(props: VideoFolderControlsProps) {
  return (
    <div className="video-folder-controls">
      {props.sessionFolder ? (
        <FolderLine
          text={`Session VBO dir: ${props.sessionFolder}`}
          onChange={props.onChooseSessionFolder}
        />
      ) : (
        <FolderAlert
          text="Set the session VBO directory to auto-load the session video."
          button="📂 Set Session VBO Directory"
          onChoose={props.onChooseSessionFolder}
        />
      )}
      {props.hasBenchmark &&
        (props.benchmarkFolder ? (
          <FolderLine
            text={`Benchmark VBO dir: ${props.benchmarkFolder}`}
            onChange={props.onChooseBenchmarkFolder}
          />
        ) : (
          <FolderAlert
            text="Set the benchmark VBO directory to auto-load the benchmark video (if it's in a different folder)."
            button="📂 Set Benchmark VBO Directory"
            onChoose={props.onChooseBenchmarkFolder}
          />
        ))}
    </div>
  );
}
