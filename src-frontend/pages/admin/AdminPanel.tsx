import { useState } from 'react';
import { AdminDashboardTab } from './AdminDashboardTab';
import { AdminUsageTab } from './AdminUsageTab';
import { AdminUsersTab } from './AdminUsersTab';

type Tab = 'dashboard' | 'users' | 'usage';

const TABS: Array<{ id: Tab; label: string }> = [
  { id: 'dashboard', label: 'Dashboard' },
  { id: 'users', label: 'Users' },
  { id: 'usage', label: 'Usage' },
];

/** The administration console; each tab's view is made afresh whenever it is chosen. */
export function AdminPanel() {
  const [tab, setTab] = useState<Tab>('dashboard');
  return (
    <div className="page">
      <h1>Admin Panel</h1>
      <div className="tab-nav">
        {TABS.map((t) => (
          <button
            key={t.id}
            type="button"
            className={`tab${t.id === tab ? ' active' : ''}`}
            onClick={() => setTab(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      <div className="tab-content">
        {tab === 'dashboard' && <AdminDashboardTab />}
        {tab === 'users' && <AdminUsersTab />}
        {tab === 'usage' && <AdminUsageTab />}
      </div>
    </div>
  );
}
