import { Navigate, Route, Routes } from 'react-router';
import { AppLayout } from './AppLayout';
import { AuthLayout } from '../auth/AuthLayout';
import { DashboardPage } from '../dashboard/DashboardPage';
import { ForgotPasswordPage } from '../auth/ForgotPasswordPage';
import { RequireAdmin, RequireAuth } from './guards';
import { LoginPage } from '../auth/LoginPage';
import { MfaSetupPage } from '../auth/MfaSetupPage';
import { MfaVerifyPage } from '../auth/MfaVerifyPage';
import { AdminPanel } from '../admin/AdminPanel';
import { CoachPanelPage } from '../coaching/CoachPanelPage';
import { MyCoachesPage } from '../coaching/MyCoachesPage';
import { SessionDetailPage } from '../session/SessionDetailPage';
import { RegisterPage } from '../auth/RegisterPage';
import { ResetPasswordPage } from '../auth/ResetPasswordPage';
import { SessionsPage } from '../sessions/SessionsPage';
import { UploadPage } from '../upload/UploadPage';

/** The route table: public pages in one frame, signed-in pages behind one guard in another. */
export function AppRoutes() {
  return (
    <Routes>
      <Route element={<AuthLayout />}>
        <Route path="/login" element={<LoginPage />} />
        <Route path="/register" element={<RegisterPage />} />
        <Route path="/mfa-verify" element={<MfaVerifyPage />} />
        <Route path="/forgot-password" element={<ForgotPasswordPage />} />
        <Route path="/reset-password" element={<ResetPasswordPage />} />
      </Route>
      <Route
        element={
          <RequireAuth>
            <AppLayout />
          </RequireAuth>
        }
      >
        <Route path="/dashboard" element={<DashboardPage />} />
        <Route path="/sessions" element={<SessionsPage />} />
        <Route path="/sessions/:id" element={<SessionDetailPage />} />
        <Route path="/upload" element={<UploadPage />} />
        <Route path="/mfa-setup" element={<MfaSetupPage />} />
        <Route path="/my-coaches" element={<MyCoachesPage />} />
        <Route path="/coach" element={<CoachPanelPage />} />
        <Route
          path="/admin"
          element={
            <RequireAdmin>
              <AdminPanel />
            </RequireAdmin>
          }
        />
      </Route>
      <Route path="*" element={<Navigate to="/dashboard" replace />} />
    </Routes>
  );
}
