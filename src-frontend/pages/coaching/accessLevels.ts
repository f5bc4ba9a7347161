import type { AccessLevel } from '../../api/coachesApi';

/** The levels of access a driver gives a coach: short in the table, long where one is chosen. */
export const LEVELS: Array<{ value: AccessLevel; short: string; long: string }> = [
  { value: 'view', short: 'View', long: 'View - Can see sessions and analysis' },
  { value: 'annotate', short: 'Annotate', long: 'Annotate - Can add notes to findings' },
  { value: 'full', short: 'Full', long: 'Full - Can trigger analysis on your behalf' },
];
