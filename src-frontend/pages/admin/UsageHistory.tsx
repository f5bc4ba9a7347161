import type { UsageRecord } from '../../api/adminApi';
import { Spinner } from '../../components/Spinner';
import { localDate } from './AdminUsageTab';
import { localDateTime } from './UserBanner';

/** The account's usage, one row per period. */
export function UsageHistory({ history, loading }: { history: UsageRecord[]; loading: boolean }) {
  if (loading) return <Spinner />;
  if (history.length === 0) return <p className="text-muted">No usage history.</p>;
  return (
    <table className="data-table compact">
      <thead>
        <tr>
          <th>Period Start</th>
          <th>Period End</th>
          <th>Analyses</th>
          <th>Sessions</th>
          <th>Updated</th>
        </tr>
      </thead>
      <tbody>
        {history.map((h) => (
          <tr key={h.id}>
            <td>{localDate(h.period_start)}</td>
            <td>{localDate(h.period_end)}</td>
            <td>{h.llm_analyses_count}</td>
            <td>{h.sessions_count}</td>
            <td>{localDateTime(h.updated_at)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
