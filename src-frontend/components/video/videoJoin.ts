// A video that arrives in the pair after the other one has moved (chosen by hand, or found late)
// joins it where the pair's last seek set the two apart, rather than at its own start.
import type { SeekLabel } from './seekVideo';

/** What the join reads of the other video. */
export interface PartnerVideo {
  readonly currentTime: number;
  readonly readyState: number;
}

const HAVE_METADATA = 1;

/** The session video's time minus the benchmark's after a seek of the pair: both targets when
 * both were sought; the session's target against where the benchmark stands when only the
 * session was sought; else as it was (nothing to measure against). */
export function relationAfterSeek(
  previous: number,
  sessionTarget: number | null,
  benchmarkTarget: number | null,
  benchmark: PartnerVideo | null,
): number {
  if (sessionTarget === null) return previous;
  if (benchmarkTarget !== null) return sessionTarget - benchmarkTarget;
  if (benchmark && benchmark.readyState >= HAVE_METADATA)
    return sessionTarget - benchmark.currentTime;
  return previous;
}

/** Where a video that has just loaded its file goes: its partner's time with the relation
 * applied, kept within the video; null without a partner that has loaded its own. */
export function joinTarget(
  label: SeekLabel,
  partner: PartnerVideo | null,
  relation: number,
  duration: number,
): number | null {
  if (!partner || partner.readyState < HAVE_METADATA) return null;
  const wanted =
    label === 'session' ? partner.currentTime + relation : partner.currentTime - relation;
  const end = Number.isFinite(duration) && duration > 0 ? duration : Infinity;
  return Math.min(Math.max(0, wanted), end);
}
