// /dashboard: the five latest sessions, the quick actions and a coach's waiting invitations.
import { Link } from 'react-router';
import { useAuthStore } from '../../client/authStore';
import { usePendingInvites } from '../../api/coachingQueries';
import { useSessionList } from '../../api/sessionListQueries';
import { PageLoading } from '../../components/Spinner';

export function DashboardPage() {
  const user = useAuthStore((s) => s.user);
  const canCoach = user?.can_coach === true;
  // A failed call leaves its list empty; the page shows no error.
  const recent = useSessionList({ limit: 5 });
  const pending = usePendingInvites(canCoach);
  const sessions = Array.isArray(recent.data?.sessions) ? recent.data.sessions : [];
  const invites = pending.data ?? [];
  const loading = recent.isLoading || pending.isLoading;

  if (loading) return <PageLoading />;

  return (
    <div className="page">
      <h1>Dashboard</h1>
      <div className="dashboard-grid">
        <div className="card">
          <h3>Recent Sessions</h3>
          {sessions.length > 0 ? (
            <ul className="session-list-compact">
              {sessions.map((s) => (
                <li key={s.id}>
                  <Link to={`/sessions/${encodeURIComponent(s.id)}`}>
                    <span className="session-name">{s.name}</span>
                    <span className="session-track">{s.track_name}</span>
                    <span className="session-date">{new Date(s.date).toLocaleDateString()}</span>
                  </Link>
                </li>
              ))}
            </ul>
          ) : (
            <p className="text-muted">No sessions yet</p>
          )}
          <Link to="/sessions" className="card-link">
            View all sessions
          </Link>
        </div>
        <div className="card">
          <h3>Quick Actions</h3>
          <div className="quick-actions">
            <Link to="/upload" className="btn btn-primary">
              Upload VBO File
            </Link>
            {user?.mfa_enabled === false && (
              <Link to="/mfa-setup" className="btn btn-warning">
                Set Up MFA
              </Link>
            )}
          </div>
        </div>
        {canCoach && invites.length > 0 && (
          <div className="card">
            <h3>Pending Invites</h3>
            <p>{invites.length} driver(s) waiting for your response</p>
            <Link to="/coach" className="card-link">
              View invites
            </Link>
          </div>
        )}
      </div>
    </div>
  );
}
