// The session page's head: name, facts, status and actions, and the row of tabs under it.
import clsx from 'clsx';
import type { TelemetrySession } from '../../api/sessionTypes';
import { Badge } from '../../components/Badge';
import { AssignCoachDropdown } from './AssignCoachDropdown';
import { SessionMeta } from './SessionMeta';
import { SESSION_TABS, type SessionTab } from './useTabFocus';

interface HeaderProps {
  session: TelemetrySession;
  onDelete: () => void;
}

export function SessionHeader({ session, onDelete }: HeaderProps) {
  return (
    <div className="page-header">
      <div>
        <h1>{session.name}</h1>
        <SessionMeta session={session} />
      </div>
      <div className="header-actions">
        <Badge variant={session.status === 'ready' ? 'success' : 'info'}>{session.status}</Badge>
        <AssignCoachDropdown sessionId={session.id} />
        <button type="button" className="btn btn-danger btn-sm" onClick={onDelete}>
          Delete
        </button>
      </div>
    </div>
  );
}

export function SessionTabNav({
  tab,
  onTab,
}: {
  tab: SessionTab;
  onTab: (tab: SessionTab) => void;
}) {
  return (
    <div className="tab-nav">
      {SESSION_TABS.map(([key, label]) => (
        <button
          type="button"
          key={key}
          className={clsx('tab', tab === key && 'active')}
          onClick={() => onTab(key)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
