// Time texts shared by the pages.

/** Lap, sector and sub-sector times (milliseconds): "1:05.300", "59.999s", "-" for none.
 * Rounds to whole milliseconds first, so 119999.6 ms reads "2:00.000", never "1:60.000". */
export function formatLapTime(ms: number): string {
  if (!(ms > 0)) return '-';
  const total = Math.round(ms);
  const minutes = Math.floor(total / 60000);
  const seconds = ((total - minutes * 60000) / 1000).toFixed(3);
  return minutes > 0 ? `${minutes}:${seconds.padStart(6, '0')}` : `${seconds}s`;
}

/** Video positions (seconds): minutes, two-digit seconds and truncated hundredths, "1:15.45". */
export function formatVideoTime(seconds: number): string {
  const safe = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  // A small allowance keeps 1.15 s from truncating to 1.14 through binary rounding.
  const hundredths = Math.floor(safe * 100 + 1e-6);
  const minutes = Math.floor(hundredths / 6000);
  const secs = Math.floor(hundredths / 100) % 60;
  const frac = hundredths % 100;
  return `${minutes}:${String(secs).padStart(2, '0')}.${String(frac).padStart(2, '0')}`;
}

/** Elapsed times of an analysis: "59s", "1:00", "62:05". */
export function formatElapsed(seconds: number): string {
  const minutes = Math.floor(seconds / 60);
  const secs = Math.floor(seconds % 60);
  return minutes > 0 ? `${minutes}:${String(secs).padStart(2, '0')}` : `${secs}s`;
}
