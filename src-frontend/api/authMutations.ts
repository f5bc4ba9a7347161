// The sign-in and account forms' writes as mutations. A sign-in goes through the store, which
// keeps the credentials and the pending second factor; the rest are the service's own requests.
import { useMutation } from '@tanstack/react-query';
import { authApi, type RoleIntent } from '../client/authApi';
import { useAuthStore } from '../client/authStore';

export function useLogin() {
  const login = useAuthStore((s) => s.login);
  return useMutation({
    mutationFn: ({ email, password }: { email: string; password: string }) =>
      login(email, password),
  });
}

/** Completes a sign-in with the authenticator's code or with a recovery code. */
export function useSecondFactor() {
  const completeMfa = useAuthStore((s) => s.completeMfa);
  const completeMfaRecovery = useAuthStore((s) => s.completeMfaRecovery);
  return useMutation({
    mutationFn: ({ code, recovery }: { code: string; recovery: boolean }) =>
      recovery ? completeMfaRecovery(code) : completeMfa(code),
  });
}

export const useRegister = () =>
  useMutation({
    mutationFn: (form: { email: string; password: string; role_intent: RoleIntent }) =>
      authApi.register(form),
  });

export const useRequestPasswordReset = () =>
  useMutation({ mutationFn: (email: string) => authApi.requestPasswordReset({ email }) });

export const useConfirmPasswordReset = () =>
  useMutation({
    mutationFn: (form: { token: string; new_password: string }) =>
      authApi.confirmPasswordReset(form),
  });

/** Makes the signed-in account a new secret and its recovery codes. */
export const useMfaSetup = () => useMutation({ mutationFn: () => authApi.mfaSetup() });

export const useConfirmMfaSetup = () =>
  useMutation({ mutationFn: (code: string) => authApi.mfaConfirmSetup(code) });
