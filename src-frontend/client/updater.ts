// The desktop shell's self-update service and process restart. The shell checks the feed and
// verifies every package against the configured key; the page only drives the steps.
import { invoke, openChannel } from './bridge';

export interface UpdateOffer {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

/** The offered update, or null when the running version is the newest. */
export function checkForUpdate(): Promise<UpdateOffer | null> {
  return invoke<UpdateOffer | null>('plugin:updater|check', {});
}

/** Downloads, verifies and installs the offer; resolves once it is installed. */
export async function downloadAndInstallUpdate(
  offer: UpdateOffer,
  onEvent: (event: DownloadEvent) => void,
): Promise<void> {
  const channel = openChannel((message) => onEvent(message as DownloadEvent));
  try {
    await invoke('plugin:updater|download_and_install', { rid: offer.rid, onEvent: channel.id });
  } finally {
    channel.close();
  }
}

/** Lets go of an offer the shell holds for the page. */
export async function releaseUpdate(offer: UpdateOffer): Promise<void> {
  await invoke('plugin:resources|close', { rid: offer.rid });
}

/** Starts the program anew (the installed version, after an update). */
export async function relaunch(): Promise<void> {
  await invoke('plugin:process|restart', {});
}
