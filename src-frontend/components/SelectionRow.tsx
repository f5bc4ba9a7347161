// A row of selection buttons headed by its "All …" button, as the sector and sub-sector rows
// under the lap row of the session page's tabs and the video panel.
import clsx from 'clsx';
import type { ReactNode } from 'react';

export interface RowChoice {
  key: string | number;
  label: ReactNode;
  active: boolean;
  onClick: () => void;
}

export interface SelectionRowProps {
  className: string;
  allLabel: string;
  allActive: boolean;
  onAll: () => void;
  choices: RowChoice[];
}

export function SelectionRow({
  className,
  allLabel,
  allActive,
  onAll,
  choices,
}: SelectionRowProps) {
  return (
    <div className={className}>
      <button type="button" className={clsx('lap-btn', allActive && 'active')} onClick={onAll}>
        {allLabel}
      </button>
      {choices.map((choice) => (
        <button
          type="button"
          key={choice.key}
          className={clsx('lap-btn', choice.active && 'active')}
          onClick={choice.onClick}
        >
          {choice.label}
        </button>
      ))}
    </div>
  );
}
