// The folders that hold a session's source file and videos: kept in local storage per session,
// and chosen in the desktop shell's folder dialog.
import { pickOnePath } from '../../client/bridge';

const folderKey = (sessionId: string) => `vboDir:${sessionId}`;

/** The folder stored for a session; nothing when none is or storage cannot be read. */
export function readVboDir(sessionId: string | undefined): string | undefined {
  if (!sessionId) return undefined;
  try {
    return localStorage.getItem(folderKey(sessionId)) ?? undefined;
  } catch {
    return undefined;
  }
}

export function storeVboDir(sessionId: string, folder: string): void {
  localStorage.setItem(folderKey(sessionId), folder);
}

/** The folder the user picks in the shell's dialog; nothing when the dialog is cancelled. */
export function pickFolder(): Promise<string | undefined> {
  return pickOnePath({ directory: true });
}
