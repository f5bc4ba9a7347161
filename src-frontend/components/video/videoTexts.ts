// Texts the video panel shows for its sides' failures and names.
import { failureText } from '../../client/failureText';
import { lastPathComponent, videoBaseName } from '../../api/videoLocation';

export const VIDEO_EXTENSIONS = ['mp4', 'avi', 'mov', 'mkv', 'webm'];

/** The camera file the panel expects beside a session file: "Lap.vbo" gives "Lap_0001.mp4". */
export function expectedVideoName(vboFileName: string | null | undefined): string | undefined {
  return vboFileName ? `${videoBaseName(vboFileName)}_0001.mp4` : undefined;
}

/** The shown name of a file chosen by hand. */
export function chosenFileName(path: string): string {
  return lastPathComponent(path) || 'video';
}

/** A media element's failure as detail text. */
export function mediaErrorDetail(
  error: { code?: number; message?: string } | null | undefined,
): string {
  return `[error code=${error?.code ?? 'unknown'}: ${error?.message || 'unknown'}]`;
}

/** The detail of a load failure whose file is missing: the media error names neither the file
 * nor the folder it was looked for in, so the detail's message does. */
export function missingFileDetail(
  error: { code?: number; message?: string } | null | undefined,
  path: string,
): string {
  const name = lastPathComponent(path);
  const folder = path.slice(0, Math.max(0, path.length - name.length - 1)) || path.slice(0, 1);
  return mediaErrorDetail({ code: error?.code, message: `${name} not found in ${folder}` });
}

/** A load failure as the user sees it. On Linux the web view plays through GStreamer, whose
 * missing decoders are the usual cause of a file that is there but does not load; a missing
 * file gets the plain text, since no decoder would help. */
export function loadErrorText(detail: string, userAgent: string, fileMissing = false): string {
  if (!fileMissing && userAgent.includes('Linux'))
    return (
      `Could not decode video (${detail}).\n` +
      'Install: sudo apt install gstreamer1.0-libav gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly'
    );
  return `Could not load video: ${detail}`;
}

/** A failed start the user should hear about; a start cut short by a pause or a new source is
 * not one. */
export function playbackFailureText(error: unknown): string | null {
  const whole = error instanceof Error ? `${error.name}: ${error.message}` : failureText(error);
  if (whole.includes('interrupted') || whole.includes('AbortError')) return null;
  return `Playback failed: ${failureText(error)}`;
}
