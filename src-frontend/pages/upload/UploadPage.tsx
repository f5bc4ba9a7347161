// /upload: one telemetry file, its session fields, processing options and an optional
// benchmark lap, sent to the service while its progress shows. A logger file picked in the
// shell's dialog is parsed locally first and sent as its parsed record.
import { useEffect, useRef } from 'react';
import { DropZone } from './DropZone';
import { ProcessingOptionsPanel } from './ProcessingOptionsPanel';
import { SessionFieldInputs } from './SessionFieldInputs';
import { UploadSubmit } from './UploadSubmit';
import { useUploadForm } from './useUploadForm';
import { VantorTip } from './VantorTip';

export function UploadPage() {
  const form = useUploadForm();
  const { file, uploading } = form;
  const { loggerSupport } = file;

  return (
    <div className="page">
      <h1>Upload Telemetry</h1>
      <p className="text-muted">
        Upload your telemetry data for processing and analysis. Supported formats: VBO (Racelogic
        VBOX){loggerSupport ? ', XRK / DRK / XRZ (VANTOR data loggers)' : ''}.
      </p>
      {loggerSupport && <VantorTip />}
      {form.error && <UploadError text={form.error} />}
      <form className="upload-form" onSubmit={(e) => void form.submit(e)}>
        <DropZone file={file} />
        <SessionFieldInputs
          fields={form.fields}
          setField={form.setField}
          circuits={form.circuits}
          circuitsLoading={form.circuitsLoading}
        />
        <ProcessingOptionsPanel
          options={form.options}
          setOption={form.setOption}
          disabled={uploading}
        />
        <UploadSubmit
          uploading={uploading}
          parsing={file.parse.running}
          sendsParsed={file.parsed !== null}
          cancellable={file.parsed !== null && form.cancellable}
          hasSomething={file.chosen !== null || file.parsed !== null}
          progress={form.progress}
          onCancel={form.cancelUpload}
        />
      </form>
    </div>
  );
}

function UploadError({ text }: { text: string }) {
  const block = useRef<HTMLDivElement>(null);
  // A failure is told above the form, out of view of the button that was pressed.
  useEffect(() => {
    block.current?.scrollIntoView?.({ block: 'nearest' });
  }, [text]);
  return (
    <div className="alert alert-error" ref={block}>
      {text}
    </div>
  );
}
