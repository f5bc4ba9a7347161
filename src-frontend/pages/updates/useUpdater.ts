import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText } from '../../client/failureText';
import {
  checkForUpdate,
  downloadAndInstallUpdate,
  relaunch,
  releaseUpdate,
  type DownloadEvent,
  type UpdateOffer,
} from '../../client/updater';

export type UpdaterStatus =
  'idle' | 'checking' | 'available' | 'not-available' | 'downloading' | 'installing' | 'error';

export interface UpdaterState {
  status: UpdaterStatus;
  update: UpdateOffer | null;
  downloadProgress: number;
  downloadedBytes: number;
  totalBytes: number | undefined;
  errorMessage: string | null;
}

const INITIAL: UpdaterState = {
  status: 'idle',
  update: null,
  downloadProgress: 0,
  downloadedBytes: 0,
  totalBytes: undefined,
  errorMessage: null,
};

export const UP_TO_DATE_SHOWN_MS = 3000;

/** The update state machine over the shell's self-update service. */
export function useUpdater() {
  const [state, setState] = useState<UpdaterState>(INITIAL);
  const offerRef = useRef<UpdateOffer | null>(null);
  const idleTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => () => clearTimeout(idleTimer.current), []);

  // The shell holds each offer until the page lets it go.
  const replaceOffer = useCallback((offer: UpdateOffer | null) => {
    const previous = offerRef.current;
    offerRef.current = offer;
    if (previous && previous !== offer) releaseUpdate(previous).catch(() => undefined);
  }, []);

  const checkForUpdates = useCallback(async () => {
    clearTimeout(idleTimer.current);
    setState((s) => ({ ...s, status: 'checking', errorMessage: null }));
    try {
      const offer = await checkForUpdate();
      replaceOffer(offer);
      if (offer) {
        setState((s) => ({ ...s, status: 'available', update: offer }));
      } else {
        setState((s) => ({ ...s, status: 'not-available', update: null }));
        idleTimer.current = setTimeout(() => {
          setState((s) => (s.status === 'not-available' ? { ...s, status: 'idle' } : s));
        }, UP_TO_DATE_SHOWN_MS);
      }
    } catch (error) {
      setState((s) => ({ ...s, status: 'error', errorMessage: failureText(error) }));
    }
  }, [replaceOffer]);

  const downloadAndInstall = useCallback(async () => {
    const offer = offerRef.current;
    if (!offer) return;
    setState((s) => ({ ...s, status: 'downloading', downloadProgress: 0, downloadedBytes: 0 }));
    let received = 0;
    let total: number | undefined;
    const onEvent = (event: DownloadEvent) => {
      if (event.event === 'Started') {
        total = event.data.contentLength ?? undefined;
        setState((s) => ({ ...s, totalBytes: total }));
      } else if (event.event === 'Progress') {
        received += event.data.chunkLength;
        const downloadedBytes = received;
        const downloadProgress = total ? Math.round((received / total) * 100) : 0;
        setState((s) => ({ ...s, downloadedBytes, downloadProgress }));
      } else if (event.event === 'Finished') {
        setState((s) => ({ ...s, status: 'installing', downloadProgress: 100 }));
      }
    };
    try {
      await downloadAndInstallUpdate(offer, onEvent);
      await relaunch();
    } catch (error) {
      setState((s) => ({ ...s, status: 'error', errorMessage: failureText(error) }));
    }
  }, []);

  const dismiss = useCallback(() => {
    replaceOffer(null);
    setState((s) => ({ ...s, status: 'idle', update: null, errorMessage: null }));
  }, [replaceOffer]);

  return { ...state, checkForUpdates, downloadAndInstall, dismiss };
}
