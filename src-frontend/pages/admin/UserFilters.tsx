import type { FormEvent } from 'react';

export type AccountFilter = '' | 'true' | 'false';

interface Props {
  search: string;
  onSearch(text: string): void;
  filter: AccountFilter;
  onFilter(filter: AccountFilter): void;
  onSubmit(event: FormEvent): void;
  onReset(): void;
}

/** The e-mail search and the account filter over the users' list. */
export function UserFilters({ search, onSearch, filter, onFilter, onSubmit, onReset }: Props) {
  return (
    <form className="admin-filters" onSubmit={onSubmit}>
      <input
        type="text"
        className="admin-filter-input"
        placeholder="Search by email..."
        value={search}
        onChange={(e) => onSearch(e.target.value)}
      />
      <select value={filter} onChange={(e) => onFilter(e.target.value as AccountFilter)}>
        <option value="">All accounts</option>
        <option value="true">Active only</option>
        <option value="false">Suspended only</option>
      </select>
      <button type="submit" className="btn btn-secondary">
        Search
      </button>
      <button type="button" className="btn btn-secondary" onClick={onReset}>
        Reset
      </button>
    </form>
  );
}
