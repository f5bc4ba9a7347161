// The two credentials of the signed-in user. The memory copy is the one used; the system
// credential store is its mirror, so the tokens never sit in clear text in web-view storage.
// Where no store answers, a sign-in lasts for this run only.
import { credentialStore } from './credentials';
import { failureText } from './failureText';

const ACCESS_KEY = 'access_token';
const REFRESH_KEY = 'refresh_token';

let accessToken: string | null = null;
let refreshToken: string | null = null;
// Raised by every change of the credentials, so work started under older credentials (a token
// renewal in flight during a sign-out, a slow start-up read) can tell that it is stale.
let generation = 0;
let logoutHandler: (() => void) | null = null;
let persistence: Promise<void> = Promise.resolve();
let warnedUnavailable = false;

function storeUnavailable(error: unknown): void {
  if (warnedUnavailable) return;
  warnedUnavailable = true;
  console.warn(
    '[auth] credential store unavailable — the sign-in lasts for this run only:',
    failureText(error),
  );
}

// Store writes run one after another, in the order the credentials changed.
function persist(write: () => Promise<unknown>): void {
  persistence = persistence.then(write).then(
    () => undefined,
    (error) => storeUnavailable(error),
  );
}

// Earlier builds kept the tokens in local storage; never read them, only remove them.
function removeClearTextCopies(): void {
  try {
    localStorage.removeItem(ACCESS_KEY);
    localStorage.removeItem(REFRESH_KEY);
  } catch {
    // No local storage: nothing to remove.
  }
}

export function setTokens(access: string, refresh: string): void {
  accessToken = access;
  refreshToken = refresh;
  generation++;
  persist(() =>
    Promise.all([
      credentialStore.set(ACCESS_KEY, access),
      credentialStore.set(REFRESH_KEY, refresh),
    ]),
  );
}

/** Reads the stored credentials into memory; run once at start-up. */
export async function loadTokens(): Promise<void> {
  removeClearTextCopies();
  const startedAt = generation;
  await persistence;
  try {
    const [access, refresh] = await Promise.all([
      credentialStore.get(ACCESS_KEY),
      credentialStore.get(REFRESH_KEY),
    ]);
    if (generation !== startedAt) return;
    accessToken = access || null;
    refreshToken = refresh || null;
  } catch (error) {
    storeUnavailable(error);
  }
}

export function clearTokens(): void {
  accessToken = null;
  refreshToken = null;
  generation++;
  persist(() =>
    Promise.all([credentialStore.delete(ACCESS_KEY), credentialStore.delete(REFRESH_KEY)]),
  );
}

export function getAccessToken(): string | null {
  return accessToken;
}

export function getRefreshToken(): string | null {
  return refreshToken;
}

/** A number that changes whenever the credentials change. */
export function credentialGeneration(): number {
  return generation;
}

/** Resolves once every store write begun so far has finished (or failed). */
export function credentialsPersisted(): Promise<void> {
  return persistence;
}

export function setLogoutHandler(handler: () => void): void {
  logoutHandler = handler;
}

export function runLogoutHandler(): void {
  logoutHandler?.();
}
