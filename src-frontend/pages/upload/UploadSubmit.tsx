// The form's button, and while the upload runs its progress and (for a parsed record whose body
// is still going out) its cancel.
import { useEffect, useRef } from 'react';
import type { ProgressState } from '../../client/progressStore';
import { ProgressDisplay } from '../../components/ProgressDisplay';
import { Spinner } from '../../components/Spinner';

interface Props {
  uploading: boolean;
  parsing: boolean;
  /** A parsed record goes, not the file itself. */
  sendsParsed: boolean;
  /** The upload may still be cancelled: a parsed record's body is not out whole yet. */
  cancellable: boolean;
  hasSomething: boolean;
  progress: ProgressState;
  onCancel(): void;
}

export function UploadSubmit({
  uploading,
  parsing,
  sendsParsed,
  cancellable,
  hasSomething,
  progress,
  onCancel,
}: Props) {
  return (
    <>
      <button
        type="submit"
        className="btn btn-primary btn-full"
        disabled={uploading || parsing || !hasSomething}
      >
        {uploading ? (
          <>
            <Spinner size="sm" /> {sendsParsed ? 'Sending Parsed Data…' : 'Uploading & Processing…'}
          </>
        ) : parsing ? (
          <>
            <Spinner size="sm" /> Parsing…
          </>
        ) : (
          'Upload & Process'
        )}
      </button>
      {uploading && (
        <UploadProgress progress={progress} onCancel={cancellable ? onCancel : undefined} />
      )}
    </>
  );
}

function UploadProgress({ progress, onCancel }: { progress: ProgressState; onCancel?(): void }) {
  const block = useRef<HTMLDivElement>(null);
  // The button may have been pressed far down the form: the progress and the cancel come into view.
  useEffect(() => {
    block.current?.scrollIntoView?.({ block: 'nearest' });
  }, []);
  return (
    <div className="upload-progress" ref={block}>
      <ProgressDisplay progress={progress} />
      {onCancel && (
        <button type="button" className="btn btn-secondary upload-cancel" onClick={onCancel}>
          Cancel Upload
        </button>
      )}
    </div>
  );
}
