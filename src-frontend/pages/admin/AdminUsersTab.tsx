import { useEffect, useState, type FormEvent } from 'react';
import { adminApi, type AdminUser } from '../../api/adminApi';
import { Badge } from '../../components/Badge';
import { Spinner } from '../../components/Spinner';
import { AdminUserDetail } from './AdminUserDetail';
import { failureText } from '../shared/formParts';

const PAGE_SIZE = 20;
type AccountFilter = '' | 'true' | 'false';

export function AdminUsersTab() {
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [filter, setFilter] = useState<AccountFilter>('');
  const [users, setUsers] = useState<AdminUser[]>([]);
  const [total, setTotal] = useState(0);
  const [pages, setPages] = useState(1);
  const [openUser, setOpenUser] = useState<string | null>(null);
  // A submit or a change in the detail loads again even when page and filters are unchanged.
  const [reloads, setReloads] = useState(0);
  const requestKey = JSON.stringify([page, search, filter, reloads]);
  // Which request the shown state belongs to: loading until the current one has ended.
  const [settledKey, setSettledKey] = useState('');
  const [error, setError] = useState({ key: '', text: '' });
  const loading = settledKey !== requestKey;

  useEffect(() => {
    let current = true;
    adminApi
      .listUsers({
        page,
        limit: PAGE_SIZE,
        search: search || undefined,
        is_active: filter === '' ? undefined : filter === 'true',
      })
      .then((reply) => {
        if (!current) return;
        const count = typeof reply.total === 'number' ? reply.total : 0;
        setUsers(Array.isArray(reply.users) ? reply.users : []);
        setTotal(count);
        setPages(typeof reply.pages === 'number' ? reply.pages : Math.ceil(count / PAGE_SIZE));
      })
      .catch((failure: unknown) => {
        console.error('[AdminUsersTab] ', failure);
        if (current)
          setError({ key: requestKey, text: failureText(failure, 'Failed to load users') });
      })
      .finally(() => current && setSettledKey(requestKey));
    return () => {
      current = false;
    };
  }, [page, search, filter, requestKey]);

  const reload = () => setReloads((n) => n + 1);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    setPage(1);
    reload();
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
      {error.key === requestKey && error.text && (
        <div className="alert alert-error" style={{ marginBottom: '1rem' }}>
          {error.text}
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
      {openUser && (
        <AdminUserDetail
          userId={openUser}
          onClose={() => setOpenUser(null)}
          onUserChanged={reload}
        />
      )}
    </>
  );
}
