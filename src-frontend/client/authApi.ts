// The service's authentication endpoints. "noAuth" calls go without the bearer header.
import { apiRequest } from './apiClient';
import { getRefreshToken } from './tokens';

export interface UserProfile {
  id?: string;
  email: string;
  can_drive: boolean;
  can_coach: boolean;
  is_admin: boolean;
  mfa_enabled: boolean;
  default_coach_id: string | null;
  [member: string]: unknown;
}

export interface TokenReply {
  access_token: string;
  refresh_token: string;
  user?: UserProfile;
}

export interface LoginReply extends Partial<TokenReply> {
  mfa_required?: boolean;
}

export interface MfaSetupReply {
  qr_code_url: string;
  secret: string;
  recovery_codes: string[];
}

export type RoleIntent = 'driver' | 'coach';

const post = <T>(path: string, body?: unknown, noAuth = true) =>
  apiRequest<T>(path, { method: 'POST', body, noAuth });

export const authApi = {
  register: (form: { email: string; password: string; role_intent: RoleIntent }) =>
    post<unknown>('/auth/register', form),
  confirmEmail: (token: string) => post<unknown>('/auth/confirm-email', { token }),
  login: (form: { email: string; password: string }) => post<LoginReply>('/auth/login', form),
  mfaSetup: () => post<MfaSetupReply>('/auth/mfa/setup', undefined, false),
  /** Completes a sign-in that needs the second factor. */
  mfaVerify: (form: { code: string; session_token?: string | null }) =>
    post<TokenReply>(
      '/auth/mfa/verify',
      form.session_token
        ? { code: form.code, session_token: form.session_token }
        : { code: form.code },
    ),
  /** Confirms the second factor being set up: the code alone, without the bearer, as every
   * call of "/auth/mfa/verify" (a 401 there is a wrong code, not a token to renew). */
  mfaConfirmSetup: (code: string) => post<unknown>('/auth/mfa/verify', { code }),
  mfaRecovery: (recoveryCode: string, sessionToken: string) =>
    post<TokenReply>('/auth/mfa/recovery', {
      recovery_code: recoveryCode,
      session_token: sessionToken,
    }),
  refreshToken: (refreshToken: string) =>
    post<unknown>('/auth/refresh', { refresh_token: refreshToken }),
  logout: () => post<unknown>('/auth/logout', { refresh_token: getRefreshToken() }, false),
  requestPasswordReset: (form: { email: string }) => post<unknown>('/auth/password/reset', form),
  confirmPasswordReset: (form: { token: string; new_password: string }) =>
    post<unknown>('/auth/password/confirm', form),
  getProfile: () => apiRequest<UserProfile>('/auth/profile'),
};
