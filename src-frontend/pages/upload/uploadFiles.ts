// What the upload page accepts, and the names and folders it takes from a chosen path.
import type { HeldRecord, ImportedSession } from '../../api/upload';

export const VBO_EXTENSIONS = ['vbo'];
export const LOGGER_EXTENSIONS = ['xrk', 'drk', 'xrz'];
export const UPLOAD_EXTENSIONS = [...VBO_EXTENSIONS, ...LOGGER_EXTENSIONS];

/** The part after the last ".", lower-cased; a name without "." is taken whole. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return (dot < 0 ? name : name.slice(dot + 1)).toLowerCase();
}

export const isLoggerFile = (name: string) => LOGGER_EXTENSIONS.includes(extensionOf(name));
export const isAcceptedFile = (name: string) => UPLOAD_EXTENSIONS.includes(extensionOf(name));

// A path that starts with "/" is a POSIX path: there "\" is an ordinary character of a name.
const separatorsOf = (path: string) => (path.startsWith('/') ? ['/'] : ['/', '\\']);

/** The path's last component, or "file.vbo" when it has none. */
export function fileNameOf(path: string): string {
  const cut = Math.max(...separatorsOf(path).map((s) => path.lastIndexOf(s)));
  return path.slice(cut + 1) || 'file.vbo';
}

/** The folder of a path: the text before its last separator ("\" on Windows paths holding
 * one, else "/"). */
export function folderOf(path: string): string {
  const separator = !path.startsWith('/') && path.includes('\\') ? '\\' : '/';
  const cut = path.lastIndexOf(separator);
  return cut < 0 ? '' : path.slice(0, cut);
}

/** A session name from a file name: without its last extension. */
export function baseName(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? name : name.slice(0, dot);
}

/** Today in UTC as year-month-day. */
export function todayUtc(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

export function parseSummary(record: ImportedSession | HeldRecord): string {
  const count =
    'points' in record && typeof record.points === 'number'
      ? record.points
      : Array.isArray((record as ImportedSession).data)
        ? (record as ImportedSession).data!.length
        : 0;
  const points = count.toLocaleString();
  const duration = Number(record.duration_seconds ?? 0).toFixed(1);
  return `Parsed ${points} data points (${duration}s, ${record.sample_rate} Hz) from ${record.device_info?.device}`;
}

const MIB = 1024 * 1024;

/** The line of the progress bar while a held record goes out. */
export function sendingMessage(sent: number, total: number): string {
  return `Sending parsed data… ${(sent / MIB).toFixed(1)} of ${(total / MIB).toFixed(1)} MiB`;
}

/** The line of the progress bar once the whole record is out and the service has not answered. */
export function sentMessage(total: number): string {
  return `Sent ${(total / MIB).toFixed(1)} MiB — waiting for the service to answer…`;
}
