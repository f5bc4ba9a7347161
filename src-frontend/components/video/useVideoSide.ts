// One side of the video panel: its video found beside the session file (an AVI converted
// first), or chosen by hand, and what the side reports about loading and playing it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { resolveVideoPath, toVideoUrl, videoFileMissing } from '../../api/videoLocation';
import { inDesktopShell, pickOnePath } from '../../client/bridge';
import { failureText } from '../../client/failureText';
import {
  chosenFileName,
  expectedVideoName,
  loadErrorText,
  mediaErrorDetail,
  missingFileDetail,
  VIDEO_EXTENSIONS,
} from './videoTexts';

export type VideoStatus =
  | 'idle'
  | 'loading...'
  | 'loaded'
  | 'ready'
  | 'playing'
  | 'buffering...'
  | 'stalled'
  | 'suspended'
  | 'ended';

export interface VideoSide {
  src: string | undefined;
  shownName: string | undefined;
  expectedName: string | undefined;
  error: string | undefined;
  converting: string | undefined;
  status: VideoStatus;
  /** The folder the side looks in, and where its open dialog starts. */
  folder: string | undefined;
  setError(error: string | undefined): void;
  setStatus(status: VideoStatus): void;
  /** The open dialog in the shell; the side's hidden file input outside it. */
  choose(): void;
  /** A file from the hidden file input. */
  chooseFile(file: File): void;
  fileInput: React.RefObject<HTMLInputElement | null>;
  /** The media element's error event. */
  reportLoadError(video: HTMLVideoElement): void;
}

export function useVideoSide(fileName: string | undefined, folder: string | undefined): VideoSide {
  const [src, setSrc] = useState<string | undefined>();
  const [shownName, setShownName] = useState<string | undefined>();
  const [expectedName, setExpectedName] = useState(() => expectedVideoName(fileName));
  const [error, setError] = useState<string | undefined>();
  const [converting, setConverting] = useState<string | undefined>();
  const [status, setStatus] = useState<VideoStatus>('idle');
  const fileInput = useRef<HTMLInputElement | null>(null);
  const objectUrl = useRef<string | undefined>(undefined);
  // The source and the local file it plays (none for a file chosen outside the shell), for the
  // load-error check, which answers after the source may have changed.
  const source = useRef<{ url: string; path?: string } | undefined>(undefined);
  const play = useCallback((url: string, path?: string) => {
    source.current = { url, path };
    setSrc(url);
  }, []);

  // A session record that arrives after the panel opened still names the expected file.
  const lateExpected = expectedVideoName(fileName);
  if (expectedName === undefined && lateExpected !== undefined) setExpectedName(lateExpected);

  const hasSource = src !== undefined;
  useEffect(() => {
    if (!inDesktopShell() || !folder || !fileName || hasSource) return;
    let dropped = false;
    (async () => {
      try {
        const found = await resolveVideoPath(fileName, folder, {
          onConverting: (name) => {
            if (!dropped) setConverting(name);
          },
        });
        const url = await toVideoUrl(found.path);
        if (dropped) return;
        setConverting(undefined);
        play(url, found.path);
        setShownName(found.fileName);
        setExpectedName(found.fileName);
        setError(undefined);
      } catch (failure) {
        if (dropped) return;
        setConverting(undefined);
        setError(failureText(failure));
      }
    })();
    return () => {
      dropped = true;
    };
  }, [fileName, folder, hasSource, play]);

  useEffect(
    () => () => {
      if (objectUrl.current) URL.revokeObjectURL(objectUrl.current);
    },
    [],
  );

  const choose = useCallback(() => {
    if (!inDesktopShell()) {
      fileInput.current?.click();
      return;
    }
    (async () => {
      try {
        const picked = await pickOnePath({
          directory: false,
          ...(folder ? { defaultPath: folder } : {}),
          filters: [{ name: 'Video', extensions: VIDEO_EXTENSIONS }],
        });
        if (!picked) return;
        const url = await toVideoUrl(picked);
        play(url, picked);
        setShownName(chosenFileName(picked));
        setError(undefined);
      } catch (failure) {
        console.error('Failed to open video file:', failure);
      }
    })();
  }, [folder, play]);

  const chooseFile = useCallback(
    (file: File) => {
      if (objectUrl.current) URL.revokeObjectURL(objectUrl.current);
      objectUrl.current = URL.createObjectURL(file);
      play(objectUrl.current);
      setShownName(file.name);
      setError(undefined);
    },
    [play],
  );

  const reportLoadError = useCallback((video: HTMLVideoElement) => {
    const error = video.error;
    const detail = mediaErrorDetail(error);
    console.error('[DualVideoPanel] onError', detail);
    const failed = source.current;
    const path = failed?.path;
    const check = path ? videoFileMissing(path) : Promise.resolve(false);
    void check.then((missing) => {
      if (source.current !== failed) return;
      const shown = missing && path ? missingFileDetail(error, path) : detail;
      setError(loadErrorText(shown, navigator.userAgent, missing));
    });
  }, []);

  return {
    src,
    shownName,
    expectedName,
    error,
    converting,
    status,
    folder,
    setError,
    setStatus,
    choose,
    chooseFile,
    fileInput,
    reportLoadError,
  };
}
