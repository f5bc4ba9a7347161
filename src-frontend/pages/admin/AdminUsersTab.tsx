import { useState, type FormEvent } from 'react';
import { useAdminUsers } from '../../api/adminQueries';
import { failureText } from '../../client/failureText';
import { Pagination } from '../../components/Pagination';
import { Spinner } from '../../components/Spinner';
import { AdminUserDetail } from './AdminUserDetail';
import { UserFilters, type AccountFilter } from './UserFilters';
import { UsersTable } from './UsersTable';

const PAGE_SIZE = 20;

function useUserList() {
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [filter, setFilter] = useState<AccountFilter>('');
  const list = useAdminUsers({
    page,
    limit: PAGE_SIZE,
    search: search || undefined,
    is_active: filter === '' ? undefined : filter === 'true',
  });
  // A failed load keeps what the last successful one showed: its rows, count and pages.
  const [lastReply, setLastReply] = useState(list.data);
  if (list.data !== undefined && list.data !== lastReply) setLastReply(list.data);
  const reply = list.data ?? lastReply;
  const total = typeof reply?.total === 'number' ? reply.total : 0;
  // Every request shows the loading state, also one that asks again for the same page.
  const loading = list.isFetching;
  return {
    page,
    setPage,
    search,
    setSearch,
    filter,
    setFilter: (value: AccountFilter) => {
      setFilter(value);
      setPage(1);
    },
    users: Array.isArray(reply?.users) ? reply.users : [],
    total,
    pages: typeof reply?.pages === 'number' ? reply.pages : Math.ceil(total / PAGE_SIZE),
    loading,
    error:
      list.error && !loading ? failureText(list.error, { fallback: 'Failed to load users' }) : '',
    // A submit or a change in the detail loads again even when page and filters are unchanged.
    submit: (event: FormEvent) => {
      event.preventDefault();
      if (page === 1) void list.refetch();
      else setPage(1);
    },
    reset: () => {
      setSearch('');
      setFilter('');
      setPage(1);
    },
  };
}

export function AdminUsersTab() {
  const list = useUserList();
  const [openUser, setOpenUser] = useState<string | null>(null);
  const { total } = list;

  return (
    <>
      <UserFilters
        search={list.search}
        onSearch={list.setSearch}
        filter={list.filter}
        onFilter={list.setFilter}
        onSubmit={list.submit}
        onReset={list.reset}
      />
      {list.error && (
        <div className="alert alert-error" style={{ marginBottom: '1rem' }}>
          {list.error}
        </div>
      )}
      {list.loading ? (
        <Spinner />
      ) : (
        <>
          <p className="text-muted">
            <small>
              {total} user{total === 1 ? '' : 's'} found
            </small>
          </p>
          <UsersTable users={list.users} onOpen={setOpenUser} />
          {list.pages > 1 && (
            <Pagination page={list.page} pages={list.pages} onPage={list.setPage} />
          )}
        </>
      )}
      {openUser && <AdminUserDetail userId={openUser} onClose={() => setOpenUser(null)} />}
    </>
  );
}
