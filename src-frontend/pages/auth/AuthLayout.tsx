import { Outlet } from 'react-router';

/** The frame of the public pages. */
export function AuthLayout() {
  return (
    <div className="auth-layout">
      <div className="auth-container">
        <div className="auth-header">
          <h1>Korvin Telemetry</h1>
        </div>
        <Outlet />
      </div>
    </div>
  );
}
