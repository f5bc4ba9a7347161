// The upload form's state: the file, the session's fields, the processing options and the
// upload itself, from the press of the button to the new session's page or the failure told.
import { useRef, useState, type FormEvent } from 'react';
import { useNavigate } from 'react-router';
import { useProgressStore } from '../../client/progressStore';
import { wsClient } from '../../client/wsClient';
import { useUploadSession } from '../../api/sessionMutations';
import { useCircuitChoices } from '../../api/sessionListQueries';
import { isHeldRecord, type ProcessingOptions, type SessionFields } from '../../api/upload';
import type { BenchmarkLap } from '../../components/benchmarkLaps';
import { baseName, folderOf, todayUtc } from './uploadFiles';
import { shownUploadProgress, uploadFailureText, type SentBytes } from './uploadProgress';
import { useFileChoice } from './useFileChoice';

export interface FieldValues {
  name: string;
  circuitId: string;
  car: string;
  date: string;
}

export interface OptionValues {
  smoothing: boolean;
  position: boolean;
  smoothingContext: string;
  benchmark: BenchmarkLap | null;
}

const FIRST_OPTIONS: OptionValues = {
  smoothing: true,
  position: true,
  smoothingContext: 'lap_comparison',
  benchmark: null,
};

const CIRCUITS_FAILED = 'Failed to load circuits';

export function useUploadForm() {
  const navigate = useNavigate();
  const uploadProgress = useProgressStore((s) => s.upload);
  const beginUpload = useProgressStore((s) => s.beginUpload);
  const resetUpload = useProgressStore((s) => s.resetUpload);
  const uploadSession = useUploadSession();
  const circuits = useCircuitChoices();

  const [fields, setFields] = useState<FieldValues>(() => ({
    name: '',
    circuitId: '',
    car: '',
    date: todayUtc(),
  }));
  const [options, setOptions] = useState<OptionValues>(FIRST_OPTIONS);
  // The form's own last failure text and when it was set: a failed circuit list that arrives
  // later is told over it, as any newer failure is.
  const [ownError, setOwnError] = useState({ text: '', at: 0 });
  const [uploading, setUploading] = useState(false);
  const [sending, setSending] = useState<SentBytes | null>(null);
  const runningUpload = useRef<AbortController | null>(null);

  const setError = (text: string) => setOwnError({ text, at: Date.now() });
  const error =
    circuits.isError && circuits.errorUpdatedAt >= ownError.at ? CIRCUITS_FAILED : ownError.text;

  const file = useFileChoice({
    onError: setError,
    onFileName: (fileName) =>
      setFields((current) => (current.name ? current : { ...current, name: baseName(fileName) })),
  });

  // Leaving the page does not end an upload under way: it goes on (the transfer keeps its body)
  // and its success still leads to the new session.
  const setField = (field: keyof FieldValues, value: string) =>
    setFields((current) => ({ ...current, [field]: value }));
  const setOption = <K extends keyof OptionValues>(option: K, value: OptionValues[K]) =>
    setOptions((current) => ({ ...current, [option]: value }));

  async function submit(event: FormEvent) {
    event.preventDefault();
    const { chosen, parsed, filePath } = file;
    if (!chosen && !parsed) {
      setError('Please select a telemetry file');
      return;
    }
    setUploading(true);
    setError('');
    beginUpload();
    try {
      await wsClient.ensureConnected();
    } catch {
      console.warn('[upload] WS not connected — progress may not display');
    }
    const sessionFields: SessionFields = { name: fields.name, car: fields.car, date: fields.date };
    if (fields.circuitId) sessionFields.circuit_id = fields.circuitId;
    const processing: ProcessingOptions = {
      process_smoothing: options.smoothing,
      process_position: options.position,
      smoothing_context: options.smoothingContext,
    };
    const { benchmark } = options;
    if (benchmark) {
      processing.reference_session_id = benchmark.session_id;
      processing.reference_lap = benchmark.lap_number;
      processing.throttle_channel = benchmark.throttle_channel;
      processing.brake_channel = benchmark.brake_channel;
    }
    const control = new AbortController();
    runningUpload.current = control;
    try {
      const reply = await uploadSession.mutateAsync({
        source: parsed
          ? {
              parsed,
              transfer: {
                signal: control.signal,
                onProgress: (sent, total) => setSending({ sent, total }),
              },
            }
          : { file: chosen!.path ? { path: chosen!.path, name: chosen!.file.name } : chosen!.file },
        fields: sessionFields,
        options: processing,
      });
      if (filePath) {
        const folder = folderOf(filePath);
        if (folder) localStorage.setItem(`vboDir:${reply.session_id}`, folder);
      }
      if (parsed && isHeldRecord(parsed)) file.releaseHeld();
      resetUpload();
      navigate(`/sessions/${encodeURIComponent(reply.session_id)}`);
    } catch (failure) {
      // A cancel is the user's own doing: the form stays as it was, without an error.
      if (!control.signal.aborted) setError(uploadFailureText(failure));
      resetUpload();
    } finally {
      if (runningUpload.current === control) runningUpload.current = null;
      setSending(null);
      setUploading(false);
    }
  }

  // Once the body is out whole the service has it: a cancel could no longer keep the session
  // from being made, and a second try would make it twice.
  const sentWhole = sending !== null && sending.sent >= sending.total;

  return {
    file,
    fields,
    setField,
    options,
    setOption,
    circuits: circuits.data ?? [],
    circuitsLoading: circuits.isPending,
    error,
    uploading,
    progress: shownUploadProgress(sending, uploadProgress),
    submit,
    cancellable: !sentWhole,
    cancelUpload: () => {
      if (!sentWhole) runningUpload.current?.abort();
    },
  };
}

export type UploadForm = ReturnType<typeof useUploadForm>;
