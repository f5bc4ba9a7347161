// Finding a session's on-board video next to its source file, and the address the page plays
// it from. The videos never leave the user's computer.
import { convertFileSrc, inDesktopShell, invoke } from '../client/bridge';
import { failureText } from '../client/failureText';

export interface ResolvedVideo {
  path: string;
  fileName: string;
}

export interface ResolveOptions {
  onConverting?: (fileName: string) => void;
}

interface DirEntry {
  name?: string;
  isDirectory?: boolean;
}

const LOG = '[resolveVideoPath]';

/** The last component of a name that may carry a path ("a/b\\c.vbo" gives "c.vbo"). Names come
 * from the service and must never reach outside the folder they are looked up in. */
export function lastPathComponent(name: string): string {
  const cut = Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
  return cut < 0 ? name : name.slice(cut + 1);
}

export function videoBaseName(fileName: string): string {
  const name = lastPathComponent(fileName);
  return name.toLowerCase().endsWith('.vbo') ? name.slice(0, -4) : name;
}

export function conversionFailureText(aviName: string, reason: string): string {
  return [
    `Failed to convert ${aviName} to MP4: ${reason}`,
    '',
    'Make sure ffmpeg is installed and on the system PATH.',
    'Windows: winget install ffmpeg',
    'Or download from https://ffmpeg.org/download.html',
  ].join('\n');
}

class ConversionFailed extends Error {}

function isFatalConversionFailure(message: string): boolean {
  return message.includes('ffmpeg') || message.includes('convert') || message.includes('exited');
}

const PREFIX_MIDDLE = /^(\d*(_\d+)?)$/;

/** Looks names up in one folder: exactly first, then without letter case, since camera files
 * often carry upper-case extensions and Linux file names are case-sensitive. */
class FolderLookup {
  private listing: Promise<DirEntry[]> | null = null;

  constructor(private readonly folder: string) {}

  pathOf(name: string): string {
    return `${this.folder}/${name}`;
  }

  list(): Promise<DirEntry[]> {
    this.listing ??= invoke<DirEntry[]>('plugin:fs|read_dir', { path: this.folder });
    return this.listing;
  }

  /** The entry's actual name, or null when the folder holds no such file. */
  async find(name: string): Promise<string | null> {
    try {
      if (await invoke<boolean>('plugin:fs|exists', { path: this.pathOf(name) })) return name;
    } catch {
      // a refused or failed query counts as a missing file
    }
    try {
      const wanted = name.toLowerCase();
      const hit = (await this.list()).find(
        (e) => !e.isDirectory && typeof e.name === 'string' && e.name.toLowerCase() === wanted,
      );
      return hit?.name ?? null;
    } catch {
      return null;
    }
  }
}

async function convert(
  lookup: FolderLookup,
  aviName: string,
  foundLog: string,
  options: ResolveOptions,
): Promise<ResolvedVideo> {
  const aviPath = lookup.pathOf(aviName);
  console.log(`${LOG} ${foundLog}: ${aviPath} — converting to MP4…`);
  options.onConverting?.(aviName);
  const mp4Path = await invoke<string>('convert_avi_to_mp4', { aviPath });
  console.log(`${LOG} Conversion complete → ${mp4Path}`);
  const fileName = lastPathComponent(mp4Path) || aviName.replace(/\.avi$/i, '.mp4');
  return { path: mp4Path, fileName };
}

function compareScanEntries(a: string, b: string): number {
  const rank = (n: string) => (n.toLowerCase().endsWith('.mp4') ? 0 : 1);
  return rank(a) - rank(b) || a.localeCompare(b);
}

async function prefixScan(
  lookup: FolderLookup,
  base: string,
  options: ResolveOptions,
): Promise<ResolvedVideo | null> {
  const lowerBase = base.toLowerCase();
  const names = (await lookup.list())
    .filter((e) => !e.isDirectory && typeof e.name === 'string' && e.name !== '')
    .map((e) => e.name as string)
    .filter((name) => {
      const lower = name.toLowerCase();
      if (!lower.startsWith(lowerBase)) return false;
      if (!lower.endsWith('.mp4') && !lower.endsWith('.avi')) return false;
      if (lower.length < lowerBase.length + 4) return false;
      return PREFIX_MIDDLE.test(lower.slice(lowerBase.length, -4));
    })
    .sort(compareScanEntries);
  const first = names[0];
  if (first === undefined) return null;
  if (first.toLowerCase().endsWith('.mp4')) {
    const path = lookup.pathOf(first);
    console.log(`${LOG} Prefix-match found MP4: ${path}`);
    return { path, fileName: first };
  }
  return convert(lookup, first, 'Prefix-match found AVI', options);
}

/** The camera video of a session file in the given folder; an AVI alone is converted to MP4
 * first. Only a failed conversion reaches the caller; otherwise, when nothing is found, the
 * expected name comes back and the video element reports the missing file. */
export async function resolveVideoPath(
  fileName: string,
  folder: string,
  options: ResolveOptions = {},
): Promise<ResolvedVideo> {
  const base = videoBaseName(fileName);
  const expectedName = `${base}_0001.mp4`;
  const expected: ResolvedVideo = { path: `${folder}/${expectedName}`, fileName: expectedName };
  if (!inDesktopShell()) return expected;

  const lookup = new FolderLookup(folder);
  for (const candidate of [`${base}_0001.mp4`, `${base}.mp4`]) {
    const name = await lookup.find(candidate);
    if (name !== null) {
      const path = lookup.pathOf(name);
      console.log(`${LOG} Found MP4: ${path}`);
      return { path, fileName: name };
    }
  }

  for (const candidate of [`${base}_0001.avi`, `${base}.avi`]) {
    const name = await lookup.find(candidate);
    if (name === null) continue;
    try {
      return await convert(lookup, name, 'Found AVI', options);
    } catch (error) {
      const message = failureText(error);
      if (isFatalConversionFailure(message)) {
        console.error(`${LOG} AVI→MP4 conversion failed:`, message);
        throw new ConversionFailed(conversionFailureText(name, message));
      }
    }
  }

  try {
    const found = await prefixScan(lookup, base, options);
    if (found) return found;
  } catch (error) {
    console.warn(`${LOG} Directory prefix-scan failed:`, error);
  }

  console.warn(`${LOG} No video file found for ${fileName} in ${folder}`);
  return expected;
}

let cachedPort: number | undefined;

/** A playable address for an absolute local path: the local video server's, which answers the
 * byte ranges that seeking needs, or the asset protocol's while the server does not listen. */
export async function toVideoUrl(path: string): Promise<string> {
  if (!inDesktopShell()) return path;
  if (cachedPort === undefined) {
    cachedPort = await invoke<number>('get_video_stream_port');
  }
  if (cachedPort > 0) return `http://127.0.0.1:${cachedPort}/${encodeURIComponent(path)}`;
  return convertFileSrc(path, 'asset');
}

/** Whether a local video that failed to load is missing. The web view reports a file the video
 * server answers 404 as an unsupported source, so only the file system tells it from a file that
 * cannot be decoded. A refused or failed query counts as a missing file, as when resolving. */
export async function videoFileMissing(path: string): Promise<boolean> {
  if (!inDesktopShell()) return false;
  try {
    return !(await invoke<boolean>('plugin:fs|exists', { path }));
  } catch {
    return true;
  }
}

export interface VideoSides {
  sessionFolder: string;
  benchmarkFolder: string;
  sessionVideo?: string | null;
  benchmarkVideo?: string | null;
}

const FILE_NAME_ID = /\.[A-Za-z0-9_]{2,4}$/;

/** Whether a clip's video id may be taken as a file name in the side's folder: ids are set by
 * the service (and, in coach views, by other users), so one that could leave the folder is
 * treated as a plain id. */
function isPlainFileName(id: string): boolean {
  if (/[/\\:]/.test(id) || id === '.' || id === '..') return false;
  return FILE_NAME_ID.test(id);
}

/** The local path of a finding clip's video key, on the session (driver) or benchmark side. */
export function videoIdPath(
  id: string,
  side: 'driver' | 'benchmark',
  sides: VideoSides,
): string | null {
  if (id === 'reference_video' || id === 'coach_video') return sides.benchmarkVideo ?? null;
  if (id === 'driver_video' || id === 'session_video') return sides.sessionVideo ?? null;
  const driver = side === 'driver';
  if (isPlainFileName(id)) return `${driver ? sides.sessionFolder : sides.benchmarkFolder}/${id}`;
  return (driver ? sides.sessionVideo : sides.benchmarkVideo) ?? null;
}
