// /upload: one telemetry file, its session fields, processing options and an optional
// benchmark lap, sent to the service while its progress shows. A logger file picked in the
// shell's dialog is parsed locally first and sent as its parsed record.
import { useEffect, useRef, useState, type DragEvent, type FormEvent } from 'react';
import { useNavigate } from 'react-router';
import { base64ToBytes } from '../../client/base64';
import { failureText } from '../../client/failureText';
import { inDesktopShell, invoke, pickOnePath } from '../../client/bridge';
import { useProgressStore } from '../../client/progressStore';
import { wsClient } from '../../client/wsClient';
import { circuitsApi, type CircuitSummary } from '../../api/circuitsApi';
import { useUploadSession } from '../../api/sessionMutations';
import {
  isHeldRecord,
  type HeldRecord,
  type ImportedSession,
  type ProcessingOptions,
  type SessionFields,
} from '../../api/upload';
import { BenchmarkLapSelector } from '../../components/BenchmarkLapSelector';
import type { BenchmarkLap } from '../../components/benchmarkLaps';
import { ProgressDisplay } from '../../components/ProgressDisplay';
import { Spinner } from '../../components/Spinner';
import { SMOOTHING_CHOICES } from '../shared/smoothingChoices';
import {
  LOGGER_EXTENSIONS,
  UPLOAD_EXTENSIONS,
  VBO_EXTENSIONS,
  baseName,
  fileNameOf,
  folderOf,
  isAcceptedFile,
  isLoggerFile,
  parseSummary,
  todayUtc,
} from './uploadFiles';
import { parseHeld, releaseRecord, type ParseStep, type RunningParse } from './loggerParse';
import { VantorTip } from './VantorTip';
import {
  localProgress,
  shownUploadProgress,
  uploadFailureText,
  type SentBytes,
} from './uploadProgress';

const IN_SHELL = inDesktopShell();

interface Chosen {
  file: File;
  /** An empty stand-in bearing the name of a parsed logger file. */
  placeholder: boolean;
}

// Seen, not read out: the field's accessible name stays its label, and `required` says the rest.
function RequiredMark() {
  return (
    <span className="required-mark" aria-hidden="true">
      {' *'}
    </span>
  );
}

export function UploadPage() {
  const navigate = useNavigate();
  const uploadProgress = useProgressStore((s) => s.upload);
  const beginUpload = useProgressStore((s) => s.beginUpload);
  const resetUpload = useProgressStore((s) => s.resetUpload);

  const [chosen, setChosen] = useState<Chosen | null>(null);
  const [filePath, setFilePath] = useState<string | null>(null);
  const [parsed, setParsed] = useState<ImportedSession | HeldRecord | null>(null);
  const [parseStep, setParseStep] = useState<ParseStep | null>(null);
  const [sending, setSending] = useState<SentBytes | null>(null);
  // The parse that runs, the record the program holds for this page, the upload that runs.
  const runningParse = useRef<RunningParse | null>(null);
  const heldHandle = useRef<number | null>(null);
  const runningUpload = useRef<AbortController | null>(null);
  const [parsing, setParsing] = useState(false);
  const [parseStatus, setParseStatus] = useState('');
  const [loggerSupport, setLoggerSupport] = useState(false);
  const [name, setName] = useState('');
  const [circuitId, setCircuitId] = useState('');
  const uploadSession = useUploadSession();
  const [circuits, setCircuits] = useState<CircuitSummary[]>([]);
  const [circuitsLoading, setCircuitsLoading] = useState(true);
  const [car, setCar] = useState('');
  const [date, setDate] = useState(() => todayUtc());
  const [error, setError] = useState('');
  const [uploading, setUploading] = useState(false);
  const [smoothing, setSmoothing] = useState(true);
  const [position, setPosition] = useState(true);
  const [smoothingContext, setSmoothingContext] = useState('lap_comparison');
  const [benchmark, setBenchmark] = useState<BenchmarkLap | null>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const progressBlock = useRef<HTMLDivElement>(null);
  const errorBlock = useRef<HTMLDivElement>(null);

  // The button may have been pressed far down the form: the progress and the cancel come into view.
  useEffect(() => {
    if (uploading) progressBlock.current?.scrollIntoView?.({ block: 'nearest' });
  }, [uploading]);
  // A failure is told above the form, out of view of the button that was pressed.
  useEffect(() => {
    if (error) errorBlock.current?.scrollIntoView?.({ block: 'nearest' });
  }, [error]);

  useEffect(() => {
    let live = true;
    circuitsApi
      .listIds()
      .then((list) => live && setCircuits(Array.isArray(list) ? list : []))
      .catch(() => live && setError('Failed to load circuits'))
      .finally(() => live && setCircuitsLoading(false));
    if (IN_SHELL) {
      invoke<boolean>('is_fof_supported')
        .then((supported) => live && setLoggerSupport(supported === true))
        .catch(() => live && setLoggerSupport(false));
    }
    return () => {
      live = false;
    };
  }, []);

  // Leaving the page ends what runs for it and frees the record the program holds.
  useEffect(
    () => () => {
      runningParse.current?.cancel();
      runningUpload.current?.abort();
      if (heldHandle.current !== null) releaseRecord(heldHandle.current);
    },
    [],
  );

  const releaseHeld = () => {
    if (heldHandle.current !== null) releaseRecord(heldHandle.current);
    heldHandle.current = null;
  };

  const nameFromFile = (fileName: string) => setName((current) => current || baseName(fileName));
  // The placeholder never stays chosen without its parsed record.
  const dropParsed = () => {
    releaseHeld();
    setParsed(null);
    setChosen((current) => (current?.placeholder ? null : current));
  };

  async function chooseInShell() {
    try {
      const filters = loggerSupport
        ? [
            { name: 'Telemetry Files', extensions: UPLOAD_EXTENSIONS },
            { name: 'VBO Files', extensions: VBO_EXTENSIONS },
            { name: 'VANTOR Data Files (XRK/DRK/XRZ)', extensions: LOGGER_EXTENSIONS },
          ]
        : [{ name: 'VBO Files', extensions: VBO_EXTENSIONS }];
      const picked = await pickOnePath({ directory: false, filters });
      if (!picked) return;
      const fileName = fileNameOf(picked);
      setFilePath(picked);
      dropParsed();
      nameFromFile(fileName);
      setError('');
      if (isLoggerFile(fileName)) {
        setParsing(true);
        setParseStatus('Parsing with VANTOR Kelvane…');
        setParseStep(null);
        const run = parseHeld(picked, setParseStep);
        runningParse.current = run;
        try {
          const record = await run.result;
          if (runningParse.current !== run) {
            releaseRecord(record.handle); // cancelled, or the page was left meanwhile
            return;
          }
          heldHandle.current = record.handle;
          setParsed(record);
          setParseStatus(parseSummary(record));
          setChosen({ file: new File([], fileName), placeholder: true });
        } catch (failure) {
          if (runningParse.current !== run) return;
          setError(`VANTOR file parsing failed: ${failureText(failure)}`);
          setParseStatus('');
        } finally {
          if (runningParse.current === run) {
            runningParse.current = null;
            setParsing(false);
            setParseStep(null);
          }
        }
        return;
      }
      const content = await invoke<string>('plugin:fs|read_file', { path: picked });
      const bytes = base64ToBytes(content);
      setChosen({
        file: new File([bytes.slice().buffer as ArrayBuffer], fileName),
        placeholder: false,
      });
    } catch (failure) {
      console.error('Failed to open file:', failure);
      setError('Failed to open file');
    }
  }

  function chooseFromBrowser(files: FileList | null) {
    const file = files?.[0];
    if (!file) return;
    if (!isAcceptedFile(file.name)) {
      setError('Please select a .vbo, .xrk, or .drk file');
      return;
    }
    setChosen({ file, placeholder: false });
    releaseHeld();
    setParsed(null);
    setError('');
    nameFromFile(file.name);
  }

  function onDrop(event: DragEvent<HTMLDivElement>) {
    event.preventDefault();
    const file = event.dataTransfer?.files?.[0];
    if (!file || !isAcceptedFile(file.name)) {
      setError('Please drop a .vbo, .xrk, or .drk file');
      return;
    }
    setChosen({ file, placeholder: false });
    setFilePath(null);
    releaseHeld();
    setParsed(null);
    nameFromFile(file.name);
    setError('');
  }

  function cancelParse() {
    runningParse.current?.cancel();
    runningParse.current = null;
    setParsing(false);
    setParseStep(null);
    setParseStatus('');
  }

  function onZoneClick() {
    if (parsing) return;
    if (IN_SHELL) void chooseInShell();
    else chooser.current?.click();
  }

  async function onSubmit(event: FormEvent) {
    event.preventDefault();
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
    const fields: SessionFields = { name, car, date };
    if (circuitId) fields.circuit_id = circuitId;
    const options: ProcessingOptions = {
      process_smoothing: smoothing,
      process_position: position,
      smoothing_context: smoothingContext,
    };
    if (benchmark) {
      options.reference_session_id = benchmark.session_id;
      options.reference_lap = benchmark.lap_number;
      options.throttle_channel = benchmark.throttle_channel;
      options.brake_channel = benchmark.brake_channel;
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
          : { file: chosen!.file },
        fields,
        options,
      });
      if (filePath) {
        const folder = folderOf(filePath);
        if (folder) localStorage.setItem(`vboDir:${reply.session_id}`, folder);
      }
      if (parsed && isHeldRecord(parsed)) releaseHeld();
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

  const shownProgress = shownUploadProgress(sending, uploadProgress);

  const hasSomething = chosen !== null || parsed !== null;
  const zoneClass = ['drop-zone', chosen && 'has-file', parsing && 'parsing']
    .filter(Boolean)
    .join(' ');

  return (
    <div className="page">
      <h1>Upload Telemetry</h1>
      <p className="text-muted">
        Upload your telemetry data for processing and analysis. Supported formats: VBO (Racelogic
        VBOX){loggerSupport ? ', XRK / DRK / XRZ (VANTOR data loggers)' : ''}.
      </p>
      {loggerSupport && <VantorTip />}
      {error && (
        <div className="alert alert-error" ref={errorBlock}>
          {error}
        </div>
      )}
      <form className="upload-form" onSubmit={onSubmit}>
        <div
          className={zoneClass}
          onClick={onZoneClick}
          onDragOver={(e) => e.preventDefault()}
          onDrop={onDrop}
        >
          {parsing ? (
            <div className="file-info">
              <Spinner size="sm" />
              <span className="parse-status">{parseStatus}</span>
              <ProgressDisplay
                progress={localProgress(null, parseStep?.message ?? '', parseStep?.percent ?? 0)}
              />
              <button
                type="button"
                className="btn btn-secondary parse-cancel"
                onClick={(e) => {
                  e.stopPropagation();
                  cancelParse();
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
                <span className="file-size parse-success">{parseStatus}</span>
              ) : (
                <span className="file-size">{(chosen.file.size / 1024).toFixed(1)} KB</span>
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
              chooseFromBrowser(e.target.files);
              e.target.value = '';
            }}
          />
        </div>

        <div className="form-row">
          <div className="form-group">
            <label htmlFor="name">
              Session Name
              <RequiredMark />
            </label>
            <input
              id="name"
              name="name"
              type="text"
              required
              placeholder="e.g. Qualifying Run 1"
              value={name}
              onChange={(e) => setName(e.target.value)}
            />
          </div>
          <div className="form-group">
            <label htmlFor="circuit">
              Circuit
              <RequiredMark />
            </label>
            <select
              id="circuit"
              name="circuit"
              required
              disabled={circuitsLoading}
              value={circuitId}
              onChange={(e) => setCircuitId(e.target.value)}
            >
              <option value="">
                {circuitsLoading ? 'Loading circuits...' : 'Select a circuit'}
              </option>
              {circuits.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.name}
                </option>
              ))}
            </select>
          </div>
        </div>
        <div className="form-row">
          <div className="form-group">
            <label htmlFor="car">
              Car
              <RequiredMark />
            </label>
            <input
              id="car"
              name="car"
              type="text"
              required
              placeholder="e.g. Mazda MX-5 Mk3"
              value={car}
              onChange={(e) => setCar(e.target.value)}
            />
          </div>
          <div className="form-group">
            <label htmlFor="date">
              Date
              <RequiredMark />
            </label>
            <input
              id="date"
              name="date"
              type="date"
              required
              value={date}
              onChange={(e) => setDate(e.target.value)}
            />
          </div>
        </div>

        <div className="processing-options-panel">
          <div className="processing-options-title">Processing Options</div>
          <div className="processing-toggles">
            <label className="toggle-label">
              <input
                type="checkbox"
                checked={smoothing}
                onChange={(e) => setSmoothing(e.target.checked)}
              />
              G-G Smoothing
            </label>
            <label className="toggle-label">
              <input
                type="checkbox"
                checked={position}
                onChange={(e) => setPosition(e.target.checked)}
              />
              Position Interpolation
            </label>
          </div>
          {(smoothing || position) && (
            <div className="form-group">
              <label htmlFor="smoothing-context">Smoothing Intensity</label>
              <select
                id="smoothing-context"
                name="smoothing-context"
                value={smoothingContext}
                onChange={(e) => setSmoothingContext(e.target.value)}
              >
                {SMOOTHING_CHOICES.map(([value, label]) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </select>
            </div>
          )}
          <div className="benchmark-lap-section">
            <h4 className="benchmark-lap-heading">
              Benchmark Lap<span className="text-muted"> (optional)</span>
            </h4>
            <p className="text-muted benchmark-lap-hint">
              Select a lap from a previously uploaded session to use as the centreline benchmark for
              position interpolation.
            </p>
            <BenchmarkLapSelector value={benchmark} onChange={setBenchmark} disabled={uploading} />
          </div>
        </div>

        <button
          type="submit"
          className="btn btn-primary btn-full"
          disabled={uploading || parsing || !hasSomething}
        >
          {uploading ? (
            <>
              <Spinner size="sm" /> {parsed ? 'Sending Parsed Data…' : 'Uploading & Processing…'}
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
          <div className="upload-progress" ref={progressBlock}>
            <ProgressDisplay progress={shownProgress} />
            {parsed && (
              <button
                type="button"
                className="btn btn-secondary upload-cancel"
                onClick={() => runningUpload.current?.abort()}
              >
                Cancel Upload
              </button>
            )}
          </div>
        )}
      </form>
    </div>
  );
}
