import type { AdminStats } from '../../api/adminApi';
import { useAdminStats } from '../../api/adminQueries';
import { Spinner } from '../../components/Spinner';
import { failureText } from '../../client/failureText';

const CARDS: Array<{ label: string; field: keyof AdminStats }> = [
  { label: 'Total Users', field: 'total_users' },
  { label: 'Active Users', field: 'active_users' },
  { label: 'Suspended', field: 'suspended_users' },
  { label: 'Total Sessions', field: 'total_sessions' },
  { label: 'Analyses (Period)', field: 'total_analyses_this_period' },
];

export function AdminDashboardTab() {
  const { data: stats, isPending, error: failure } = useAdminStats();
  const error = failure ? failureText(failure, { fallback: 'Failed to load stats' }) : '';

  if (isPending) return <Spinner />;
  if (error) return <div className="alert alert-error">{error}</div>;
  if (!stats) return <p>No stats available.</p>;
  return (
    <>
      <h2>Platform Overview</h2>
      <div className="stats-grid">
        {CARDS.map((card) => (
          <div key={card.field} className="stat-card">
            <div className="stat-value">{stats[card.field]}</div>
            <div className="stat-label">{card.label}</div>
          </div>
        ))}
      </div>
      <div className="admin-stats-row">
        <div className="admin-stats-section">
          <h3>Security</h3>
          <div className="admin-kv-list">
            <div className="admin-kv">
              <span>Email confirmed</span>
              <strong>{stats.email_confirmed_users}</strong>
            </div>
            <div className="admin-kv">
              <span>MFA enabled</span>
              <strong>{stats.mfa_enabled_users}</strong>
            </div>
          </div>
        </div>
      </div>
    </>
  );
}
