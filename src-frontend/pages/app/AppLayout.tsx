import clsx from 'clsx';
import { NavLink, Outlet, useNavigate } from 'react-router';
import { useAuthStore } from '../../client/authStore';
import { ErrorBoundary } from './ErrorBoundary';
import { UpdateWidget } from '../updates/UpdateWidget';

interface NavEntry {
  label: string;
  to: string;
  shown: boolean;
}

/** The signed-in frame: sidebar and main area. */
export function AppLayout() {
  const user = useAuthStore((s) => s.user);
  const logout = useAuthStore((s) => s.logout);
  const navigate = useNavigate();

  const entries: NavEntry[] = [
    { label: 'Dashboard', to: '/dashboard', shown: true },
    { label: 'Sessions', to: '/sessions', shown: true },
    { label: 'Upload VBO', to: '/upload', shown: true },
    { label: 'Coach Panel', to: '/coach', shown: user?.can_coach === true },
    { label: 'My Coaches', to: '/my-coaches', shown: user?.can_drive === true },
    { label: 'Admin', to: '/admin', shown: user?.is_admin === true },
  ];

  const onLogout = async () => {
    await logout();
    navigate('/login');
  };

  return (
    <div className="app-layout">
      <nav className="sidebar">
        <div className="sidebar-header">
          <h2>Korvin</h2>
          <span className="subtitle">Telemetry</span>
        </div>
        <div className="sidebar-nav">
          {entries
            .filter((entry) => entry.shown)
            .map((entry) => (
              <NavLink
                key={entry.to}
                to={entry.to}
                className={({ isActive }) => clsx('nav-item', isActive && 'active')}
              >
                {entry.label}
              </NavLink>
            ))}
        </div>
        <div className="sidebar-footer">
          <div className="user-info">
            <div className="user-email">{user?.email}</div>
            <div className="user-roles">
              {user?.can_drive && <span className="role-tag">Driver</span>}
              {user?.can_coach && <span className="role-tag">Coach</span>}
              {user?.is_admin && <span className="role-tag admin">Admin</span>}
            </div>
          </div>
          <UpdateWidget />
          <button type="button" className="btn btn-secondary btn-sm" onClick={onLogout}>
            Logout
          </button>
        </div>
      </nav>
      <main className="main-content">
        <ErrorBoundary>
          <Outlet />
        </ErrorBoundary>
      </main>
    </div>
  );
}
