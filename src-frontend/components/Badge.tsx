import type { ReactNode } from 'react';

export type BadgeVariant = 'info' | 'warning' | 'success' | 'danger' | 'neutral';

export function Badge({ variant, children }: { variant: BadgeVariant; children?: ReactNode }) {
  return <span className={`badge badge-${variant}`}>{children}</span>;
}
