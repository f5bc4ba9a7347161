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

/** A time of a lap or sector, or "-" where there is none. */
export const shownTime = (ms: number | undefined) =>
  ms !== undefined && ms > 0 ? formatLapTime(ms) : '-';

/** Video positions (seconds): minutes, two-digit seconds and truncated hundredths, "1:15.45".
 * Truncation works on the number's decimal text, so 0.29 s stays 0.29 (0.29 × 100 is 28.999…). */
export function formatVideoTime(seconds: number): string {
  const safe = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  const hundredths = wholeHundredths(safe);
  const minutes = Math.floor(hundredths / 6000);
  const secs = Math.floor(hundredths / 100) % 60;
  const frac = hundredths % 100;
  return `${minutes}:${String(secs).padStart(2, '0')}.${String(frac).padStart(2, '0')}`;
}

function wholeHundredths(value: number): number {
  const text = String(value);
  // Exponent forms are either far below a hundredth or far beyond any video's length.
  if (text.includes('e')) return Math.floor(value * 100);
  const [whole, fraction = ''] = text.split('.');
  return Number(whole) * 100 + Number((fraction + '00').slice(0, 2));
}

/** Placeholder sub-sector names ("Sub sector 2", "sub_sector3", "SUB-SECTOR", "subsector"):
 * they get no time, no best mark and no button. */
export function isGenericSubSector(name: string): boolean {
  return /^sub[ _-]?sector/i.test(name);
}

/** Elapsed times of an analysis: "59s", "1:00", "62:05". */
export function formatElapsed(seconds: number): string {
  const minutes = Math.floor(seconds / 60);
  const secs = Math.floor(seconds % 60);
  return minutes > 0 ? `${minutes}:${String(secs).padStart(2, '0')}` : `${secs}s`;
}
