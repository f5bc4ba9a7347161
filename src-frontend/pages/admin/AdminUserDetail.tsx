import { Spinner } from '../../components/Spinner';
import { UsageHistory } from './UsageHistory';
import { UserBanner } from './UserBanner';
import { UserProfile } from './UserProfile';
import { useUserDetail } from './useUserDetail';

export interface AdminUserDetailProps {
  userId: string;
  onClose: () => void;
}

/** One user's account, roles, counts, relationships and usage, with the account actions. */
export function AdminUserDetail({ userId, onClose }: AdminUserDetailProps) {
  const detail = useUserDetail(userId, onClose);
  const { user, view } = detail;

  const body = () => {
    if (detail.loading) return <Spinner />;
    if (detail.error || !user) return <div className="alert alert-error">{detail.error}</div>;
    return (
      <>
        <UserBanner user={user} />
        <div className="admin-detail-tabs">
          <button
            type="button"
            className={view === 'profile' ? 'active' : undefined}
            onClick={detail.showProfile}
          >
            Profile &amp; Actions
          </button>
          <button
            type="button"
            className={view === 'usage' ? 'active' : undefined}
            onClick={detail.showUsage}
          >
            Usage History
          </button>
        </div>
        <div className="admin-detail-section">
          {view === 'profile' ? (
            <UserProfile user={user} actions={detail.actions} />
          ) : (
            <UsageHistory history={detail.history} loading={detail.historyLoading} />
          )}
        </div>
      </>
    );
  };

  return (
    <div className="modal-overlay" onClick={onClose}>
      <div className="modal-content admin-user-modal" onClick={(e) => e.stopPropagation()}>
        <div className="modal-header">
          <h3>User Detail</h3>
          <button type="button" className="modal-close" onClick={onClose}>
            ×
          </button>
        </div>
        <div className="modal-body">{body()}</div>
      </div>
    </div>
  );
}
