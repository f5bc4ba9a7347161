// The file the upload form sends: picked in the shell's dialog, chosen in the browser's or
// dropped. A logger file picked in the shell is parsed here first; the program holds its record
// for this page until it is sent, replaced or the page is left.
import { useEffect, useRef, useState, type DragEvent } from 'react';
import { inDesktopShell, invoke, pickOnePath } from '../../client/bridge';
import { failureText } from '../../client/failureText';
import type { HeldRecord, ImportedSession } from '../../api/upload';
import { parseHeld, releaseRecord, type ParseStep, type RunningParse } from './loggerParse';
import {
  LOGGER_EXTENSIONS,
  UPLOAD_EXTENSIONS,
  VBO_EXTENSIONS,
  fileNameOf,
  isAcceptedFile,
  isLoggerFile,
  parseSummary,
} from './uploadFiles';

export const IN_SHELL = inDesktopShell();

export interface Chosen {
  /** The file, or an empty stand-in bearing the name of a file the program sends. */
  file: File;
  /** An empty stand-in bearing the name of a parsed logger file. */
  placeholder: boolean;
  /** A ".vbo" picked in the shell, or a file dropped on its window: sent from where it lies. */
  path?: string;
  /** Bytes, of the file itself where `file` stands in for it. */
  size: number;
}

export interface ParseState {
  running: boolean;
  /** The line under the file: the parse under way, then the parsed record's summary. */
  status: string;
  step: ParseStep | null;
}

const IDLE: ParseState = { running: false, status: '', step: null };

export interface FileChoiceEvents {
  /** A failure to tell, or '' once a new choice clears the last one. */
  onError(text: string): void;
  /** The chosen file's name, for a session name not yet given. */
  onFileName(fileName: string): void;
}

export function useFileChoice({ onError, onFileName }: FileChoiceEvents) {
  const [chosen, setChosen] = useState<Chosen | null>(null);
  const [filePath, setFilePath] = useState<string | null>(null);
  const [parsed, setParsed] = useState<ImportedSession | HeldRecord | null>(null);
  const [parse, setParse] = useState<ParseState>(IDLE);
  const [loggerSupport, setLoggerSupport] = useState(false);
  // The parse that runs and the record the program holds for this page.
  const runningParse = useRef<RunningParse | null>(null);
  const heldHandle = useRef<number | null>(null);

  useEffect(() => {
    if (!IN_SHELL) return;
    let live = true;
    invoke<boolean>('is_fof_supported')
      .then((supported) => live && setLoggerSupport(supported === true))
      .catch(() => live && setLoggerSupport(false));
    return () => {
      live = false;
    };
  }, []);

  // Leaving the page ends the parse and frees the record the program holds.
  useEffect(
    () => () => {
      runningParse.current?.cancel();
      if (heldHandle.current !== null) releaseRecord(heldHandle.current);
    },
    [],
  );

  const releaseHeld = () => {
    if (heldHandle.current !== null) releaseRecord(heldHandle.current);
    heldHandle.current = null;
  };

  // The placeholder never stays chosen without its parsed record.
  const dropParsed = () => {
    releaseHeld();
    setParsed(null);
    setChosen((current) => (current?.placeholder ? null : current));
  };

  async function parseInShell(picked: string, fileName: string) {
    setParse({ running: true, status: 'Parsing with VANTOR Kelvane…', step: null });
    const run = parseHeld(picked, (step) => setParse((state) => ({ ...state, step })));
    runningParse.current = run;
    try {
      const record = await run.result;
      if (runningParse.current !== run) {
        releaseRecord(record.handle); // cancelled, or the page was left meanwhile
        return;
      }
      heldHandle.current = record.handle;
      setParsed(record);
      setParse((state) => ({ ...state, status: parseSummary(record) }));
      setChosen({ file: new File([], fileName), placeholder: true, size: 0 });
    } catch (failure) {
      if (runningParse.current !== run) return;
      onError(`VANTOR file parsing failed: ${failureText(failure)}`);
      setParse((state) => ({ ...state, status: '' }));
    } finally {
      if (runningParse.current === run) {
        runningParse.current = null;
        setParse((state) => ({ ...state, running: false, step: null }));
      }
    }
  }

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
      onFileName(fileName);
      onError('');
      if (isLoggerFile(fileName)) return await parseInShell(picked, fileName);
      // The program reads the file only as it sends it; held here once, for its length and
      // to know it can be read.
      const { handle, fileSize } = await invoke<{ handle: number; fileSize: number }>(
        'hold_file_body',
        { filePath: picked },
      );
      releaseRecord(handle);
      setChosen({ file: new File([], fileName), placeholder: false, path: picked, size: fileSize });
    } catch (failure) {
      console.error('Failed to open file:', failure);
      onError('Failed to open file');
    }
  }

  function chooseFromBrowser(files: FileList | null) {
    const file = files?.[0];
    if (!file) return;
    if (!isAcceptedFile(file.name)) {
      onError('Please select a .vbo, .xrk, or .drk file');
      return;
    }
    setChosen({ file, placeholder: false, size: file.size });
    releaseHeld();
    setParsed(null);
    onError('');
    onFileName(file.name);
  }

  function drop(event: DragEvent<HTMLDivElement>) {
    event.preventDefault();
    const file = event.dataTransfer?.files?.[0];
    if (!file || !isAcceptedFile(file.name)) {
      onError('Please drop a .vbo, .xrk, or .drk file');
      return;
    }
    // A file dropped on the program's window bears its path: it is sent from where it lies.
    const path = IN_SHELL ? (file as File & { path?: unknown }).path : undefined;
    setChosen({
      file,
      placeholder: false,
      size: file.size,
      ...(typeof path === 'string' ? { path } : {}),
    });
    setFilePath(null);
    releaseHeld();
    setParsed(null);
    onFileName(file.name);
    onError('');
  }

  function cancelParse() {
    runningParse.current?.cancel();
    runningParse.current = null;
    setParse(IDLE);
  }

  return {
    chosen,
    filePath,
    parsed,
    parse,
    loggerSupport,
    chooseInShell,
    chooseFromBrowser,
    drop,
    cancelParse,
    /** Frees the record once the service has it. */
    releaseHeld,
  };
}

export type FileChoice = ReturnType<typeof useFileChoice>;
