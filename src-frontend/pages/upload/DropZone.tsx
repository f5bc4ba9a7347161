// The zone that takes the file: a click opens a dialog, a file may be dropped on it; it shows
// the parse under way, then the chosen file.
import { useRef } from 'react';
import { ProgressDisplay } from '../../components/ProgressDisplay';
import { Spinner } from '../../components/Spinner';
import { localProgress } from './uploadProgress';
import { IN_SHELL, type FileChoice } from './useFileChoice';

export function DropZone({ file }: { file: FileChoice }) {
  const chooser = useRef<HTMLInputElement>(null);
  const { chosen, parsed, parse, loggerSupport } = file;

  const open = () => {
    if (parse.running) return;
    if (IN_SHELL) void file.chooseInShell();
    else chooser.current?.click();
  };

  const zoneClass = ['drop-zone', chosen && 'has-file', parse.running && 'parsing']
    .filter(Boolean)
    .join(' ');

  return (
    <div
      className={zoneClass}
      onClick={open}
      onDragOver={(e) => e.preventDefault()}
      onDrop={file.drop}
    >
      {parse.running ? (
        <div className="file-info">
          <Spinner size="sm" />
          <span className="parse-status">{parse.status}</span>
          {/* Only once the import names a step: the bar's own fallback text would say
              "Processing…" of a file that is still being read here. */}
          {parse.step && (
            <ProgressDisplay
              progress={localProgress(null, parse.step.message, parse.step.percent)}
            />
          )}
          <button
            type="button"
            className="btn btn-secondary parse-cancel"
            onClick={(e) => {
              e.stopPropagation();
              file.cancelParse();
            }}
          >
            Cancel
          </button>
        </div>
      ) : chosen ? (
        <div className="file-info">
          <span className="file-name">{chosen.file.name}</span>
          {/* A line break, not a box: the name and its summary stay one text to a screen reader. */}
          <br />
          {parsed ? (
            <span className="file-size parse-success">{parse.status}</span>
          ) : (
            <span className="file-size">{(chosen.size / 1024).toFixed(1)} KB</span>
          )}
        </div>
      ) : (
        <div className="drop-prompt">
          Drop your {loggerSupport ? '.vbo / .xrk / .drk' : '.vbo'} file here or click to browse
        </div>
      )}
      <input
        ref={chooser}
        type="file"
        hidden
        accept={loggerSupport ? '.vbo,.xrk,.drk,.xrz' : '.vbo'}
        onClick={(e) => e.stopPropagation()}
        onChange={(e) => {
          file.chooseFromBrowser(e.target.files);
          e.target.value = '';
        }}
      />
    </div>
  );
}
