import { useState, type FormEvent } from 'react';
import { useAdminUsers } from '../../api/adminQueries';
import { Badge } from '../../components/Badge';
import { Spinner } from '../../components/Spinner';
import { AdminUserDetail } from './AdminUserDetail';
import { failureText } from '../../client/failureText';

const PAGE_SIZE = 20;
type AccountFilter = '' | 'true' | 'false';

export function AdminUsersTab() {
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [filter, setFilter] = useState<AccountFilter>('');
  const [openUser, setOpenUser] = useState<string | null>(null);
  const list = useAdminUsers({
    page,
    limit: PAGE_SIZE,
    search: search || undefined,
    is_active: filter === '' ? undefined : filter === 'true',
  });
  const reply = list.data;
  const users = Array.isArray(reply?.users) ? reply.users : [];
  const total = typeof reply?.total === 'number' ? reply.total : 0;
  const pages = typeof reply?.pages === 'number' ? reply.pages : Math.ceil(total / PAGE_SIZE);
  // Every request shows the loading state, also one that asks again for the same page.
  const loading = list.isFetching;
  const error =
    list.error && !loading ? failureText(list.error, { fallback: 'Failed to load users' }) : '';

  // A submit or a change in the detail loads again even when page and filters are unchanged.
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (page === 1) void list.refetch();
    else setPage(1);
  };
  const reset = () => {
    setSearch('');
    setFilter('');
    setPage(1);
  };

  return (
    <>
      <form className="admin-filters" onSubmit={submit}>
        <input
          type="text"
          className="admin-filter-input"
          placeholder="Search by email..."
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <select
          value={filter}
          onChange={(e) => {
            setFilter(e.target.value as AccountFilter);
            setPage(1);
          }}
        >
          <option value="">All accounts</option>
          <option value="true">Active only</option>
          <option value="false">Suspended only</option>
        </select>
        <button type="submit" className="btn btn-secondary">
          Search
        </button>
        <button type="button" className="btn btn-secondary" onClick={reset}>
          Reset
        </button>
      </form>
      {error && (
        <div className="alert alert-error" style={{ marginBottom: '1rem' }}>
          {error}
        </div>
      )}
      {loading ? (
        <Spinner />
      ) : (
        <>
          <p className="text-muted">
            <small>
              {total} user{total === 1 ? '' : 's'} found
            </small>
          </p>
          <table className="data-table">
            <thead>
              <tr>
                <th>Email</th>
                <th>Account</th>
                <th>Roles</th>
                <th>MFA</th>
                <th>Registered</th>
                <th>Actions</th>
              </tr>
            </thead>
            <tbody>
              {users.map((user) => {
                const suspended = user.is_active === false;
                return (
                  <tr key={user.id} className={suspended ? 'row-suspended' : undefined}>
                    <td>
                      <button
                        type="button"
                        className="link-btn"
                        onClick={() => setOpenUser(user.id)}
                      >
                        {user.email}
                      </button>
                    </td>
                    <td>
                      {suspended ? (
                        <Badge variant="danger">suspended</Badge>
                      ) : (
                        <Badge variant="success">active</Badge>
                      )}
                    </td>
                    <td className="role-pills">
                      {user.can_drive && <span className="role-mini-pill driver">Driver</span>}
                      {user.can_coach && <span className="role-mini-pill coach">Coach</span>}
                      {user.is_admin && <span className="role-mini-pill admin">Admin</span>}
                    </td>
                    <td>{user.mfa_enabled ? '✓' : '—'}</td>
                    <td>
                      {user.registered_at ? new Date(user.registered_at).toLocaleDateString() : ''}
                    </td>
                    <td>
                      <button
                        type="button"
                        className="btn btn-secondary btn-sm"
                        onClick={() => setOpenUser(user.id)}
                      >
                        View
                      </button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
          {pages > 1 && (
            <div className="pagination">
              <button
                type="button"
                className="btn btn-secondary"
                disabled={page <= 1}
                onClick={() => setPage((p) => p - 1)}
              >
                Previous
              </button>
              <span>
                Page {page} of {pages}
              </span>
              <button
                type="button"
                className="btn btn-secondary"
                disabled={page >= pages}
                onClick={() => setPage((p) => p + 1)}
              >
                Next
              </button>
            </div>
          )}
        </>
      )}
      {openUser && <AdminUserDetail userId={openUser} onClose={() => setOpenUser(null)} />}
    </>
  );
}
