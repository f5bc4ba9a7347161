// Texts and choices of the findings panel.
import type { BadgeVariant } from '../Badge';
import type { Finding } from '../../api/analysisTypes';

export function priorityVariant(priority: string): BadgeVariant {
  switch (priority) {
    case 'critical':
      return 'danger';
    case 'high':
      return 'warning';
    case 'low':
      return 'info';
    default:
      return 'neutral';
  }
}

export function severityVariant(severity: string): BadgeVariant {
  switch (severity) {
    case 'info':
      return 'info';
    case 'warning':
      return 'warning';
    case 'critical':
      return 'danger';
    default:
      return 'neutral';
  }
}

export function formatLapTimeSeconds(seconds: number): string {
  if (!(seconds > 0)) return '-';
  const minutes = Math.floor(seconds / 60);
  if (minutes > 0) return `${minutes}:${(seconds - minutes * 60).toFixed(3).padStart(6, '0')}`;
  return `${seconds.toFixed(3)}s`;
}

export function formatPercent(fraction: number): string {
  return `${Math.round(fraction * 100)}%`;
}

export function humanizeKey(name: string): string {
  return name.replaceAll('_', ' ').replace(/\b\w/g, (c) => c.toUpperCase());
}

export function supportingValueText(value: unknown): string {
  if (typeof value === 'number') return value.toFixed(3);
  if (typeof value === 'string') return value;
  if (typeof value === 'boolean') return value ? 'true' : 'false';
  if (Array.isArray(value)) return value.map((v) => (v === null ? '' : String(v))).join(',');
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

export function priorityWord(finding: Finding): string {
  return finding.priority || finding.severity;
}

const nonEmpty = (list: unknown[] | undefined) => Array.isArray(list) && list.length > 0;

/** Whether the finding has anything the track map can place. */
export function hasMapPlacement(finding: Finding): boolean {
  return (
    nonEmpty(finding.data_references) ||
    nonEmpty(finding.transition_references) ||
    nonEmpty(finding.affected_sub_sectors) ||
    nonEmpty(finding.affected_sectors) ||
    nonEmpty(finding.affected_laps) ||
    Boolean(finding.corner_reference) ||
    (finding.lap_reference !== undefined && finding.lap_reference !== null) ||
    (finding.video_references ?? []).some(
      (v) => typeof v.distance_m === 'number' && v.distance_m > 0,
    )
  );
}

export function formatLocalDateTime(text: string | undefined): string {
  if (!text) return '';
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? text : date.toLocaleString();
}
