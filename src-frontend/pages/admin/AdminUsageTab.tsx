import { useAdminUsage } from '../../api/adminQueries';
import { Spinner } from '../../components/Spinner';

export const localDate = (text: string | undefined | null) =>
  text ? new Date(text).toLocaleDateString() : '—';

export function AdminUsageTab() {
  // A failed read shows as no data.
  const { data: rows = [], isLoading } = useAdminUsage();

  if (isLoading) return <Spinner />;
  if (rows.length === 0) return <p className="text-muted">No usage data for the current period.</p>;
  return (
    <>
      <h2>Current Period Usage (All Users)</h2>
      <table className="data-table">
        <thead>
          <tr>
            <th>Email</th>
            <th>Analyses</th>
            <th>Sessions</th>
            <th>Period Start</th>
            <th>Period End</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.user_id}>
              <td>{row.email}</td>
              <td>{row.llm_analyses_count}</td>
              <td>{row.sessions_count}</td>
              <td>{localDate(row.period_start)}</td>
              <td>{localDate(row.period_end)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </>
  );
}
