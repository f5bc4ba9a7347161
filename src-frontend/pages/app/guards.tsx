import type { ReactNode } from 'react';
import { Navigate } from 'react-router';
import { useAuthStore } from '../../client/authStore';
import { FullScreenLoading } from './LoadingView';

export function RequireAuth({ children }: { children: ReactNode }) {
  const isLoading = useAuthStore((s) => s.isLoading);
  const isAuthenticated = useAuthStore((s) => s.isAuthenticated);
  if (isLoading) return <FullScreenLoading />;
  if (!isAuthenticated) return <Navigate to="/login" replace />;
  return <>{children}</>;
}

export function RequireAdmin({ children }: { children: ReactNode }) {
  const isAdmin = useAuthStore((s) => s.user?.is_admin === true);
  if (!isAdmin) return <Navigate to="/dashboard" replace />;
  return <>{children}</>;
}
