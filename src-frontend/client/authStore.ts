// Who is signed in. Drives the credentials and the progress WebSocket; the route guards, the
// sidebar and the pages read it.
import { create } from 'zustand';
import { authApi, type TokenReply, type UserProfile } from './authApi';
import { useProgressStore } from './progressStore';
import { clearTokens, loadTokens, setLogoutHandler, setTokens } from './tokens';
import { wsClient } from './wsClient';

export interface AuthState {
  user: UserProfile | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  mfaPending: boolean;
  mfaSessionToken: string | null;
  initialize(): Promise<void>;
  login(email: string, password: string): Promise<{ mfa_required: boolean }>;
  completeMfa(code: string): Promise<void>;
  completeMfaRecovery(recoveryCode: string): Promise<void>;
  logout(): Promise<void>;
  setUser(user: UserProfile): void;
  clearMfaPending(): void;
}

const signedOut = { user: null, isAuthenticated: false, mfaPending: false, mfaSessionToken: null };

export const useAuthStore = create<AuthState>()((set, get) => {
  async function signIn(reply: TokenReply): Promise<void> {
    setTokens(reply.access_token, reply.refresh_token);
    const user = reply.user ?? (await authApi.getProfile());
    set({ user, isAuthenticated: true, mfaPending: false, mfaSessionToken: null });
    // A sign-in over another one (the sign-in page stays open to a signed-in user) must not
    // leave the socket on the previous account's token, receiving that account's progress.
    wsClient.disconnect();
    wsClient.connect();
  }

  return {
    user: null,
    isAuthenticated: false,
    isLoading: true,
    mfaPending: false,
    mfaSessionToken: null,

    async initialize() {
      await loadTokens();
      try {
        const user = await authApi.getProfile();
        set({ user, isAuthenticated: true, isLoading: false });
        wsClient.connect();
      } catch {
        clearTokens();
        set({ user: null, isAuthenticated: false, isLoading: false });
      }
    },

    async login(email, password) {
      const reply = await authApi.login({ email, password });
      if (reply.mfa_required === true) {
        set({ mfaPending: true, mfaSessionToken: reply.access_token ?? null });
        return { mfa_required: true };
      }
      await signIn(reply as TokenReply);
      return { mfa_required: false };
    },

    async completeMfa(code) {
      await signIn(await authApi.mfaVerify({ code, session_token: get().mfaSessionToken }));
    },

    async completeMfaRecovery(recoveryCode) {
      await signIn(await authApi.mfaRecovery(recoveryCode, get().mfaSessionToken ?? ''));
    },

    async logout() {
      wsClient.disconnect();
      try {
        await authApi.logout();
      } catch {
        // Signing out locally never depends on the service.
      }
      clearTokens();
      set(signedOut);
    },

    setUser: (user) => set({ user }),
    clearMfaPending: () => set({ mfaPending: false, mfaSessionToken: null }),
  };
});

// A renewal that fails inside any request ends the sign-in.
setLogoutHandler(() => {
  wsClient.disconnect();
  useAuthStore.setState(signedOut);
});

wsClient.subscribe((message) => useProgressStore.getState().handleMessage(message));
