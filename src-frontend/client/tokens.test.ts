// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeShell } from './testing/FakeShell';
import {
  clearTokens,
  credentialsPersisted,
  getAccessToken,
  getRefreshToken,
  loadTokens,
  setTokens,
} from './tokens';

let shell: FakeShell;
beforeEach(async () => {
  shell = new FakeShell().install();
  clearTokens();
  await credentialsPersisted();
  localStorage.clear();
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

describe('credential holder', () => {
  it('keeps the tokens in memory and mirrors them to the credential store, never to local storage', async () => {
    setTokens('acc', 'ref');
    expect([getAccessToken(), getRefreshToken()]).toEqual(['acc', 'ref']);
    await credentialsPersisted();
    expect(Object.fromEntries(shell.credentials)).toEqual({
      access_token: 'acc',
      refresh_token: 'ref',
    });
    expect(localStorage.length).toBe(0);
  });

  it('restores the stored tokens at start-up', async () => {
    shell.credentials.set('access_token', 'a0');
    shell.credentials.set('refresh_token', 'r0');
    await loadTokens();
    expect([getAccessToken(), getRefreshToken()]).toEqual(['a0', 'r0']);
  });

  it('removes clear-text copies that earlier builds left in local storage, without using them', async () => {
    localStorage.setItem('access_token', 'leaked');
    localStorage.setItem('refresh_token', 'leaked-too');
    await loadTokens();
    expect(localStorage.getItem('access_token')).toBeNull();
    expect(localStorage.getItem('refresh_token')).toBeNull();
    expect(getAccessToken()).toBeNull();
  });

  it('clears both tokens from memory and from the store', async () => {
    setTokens('acc', 'ref');
    clearTokens();
    expect([getAccessToken(), getRefreshToken()]).toEqual([null, null]);
    await credentialsPersisted();
    expect(shell.credentials.size).toBe(0);
  });

  it('writes to the store in the order the credentials changed', async () => {
    setTokens('a1', 'r1');
    clearTokens();
    setTokens('a2', 'r2');
    await credentialsPersisted();
    expect(Object.fromEntries(shell.credentials)).toEqual({
      access_token: 'a2',
      refresh_token: 'r2',
    });
  });

  it('keeps the sign-in for the run only when no credential store answers, and never logs a token', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    shell.credentialsUnavailable = true;
    await loadTokens();
    setTokens('secret-access', 'secret-refresh');
    await credentialsPersisted();
    expect([getAccessToken(), getRefreshToken()]).toEqual(['secret-access', 'secret-refresh']);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(String(warn.mock.calls[0])).toContain('credential store unavailable');
    expect(JSON.stringify(warn.mock.calls)).not.toContain('secret');
    expect(localStorage.length).toBe(0);
  });

  it('a start-up read that finishes after a sign-in does not overwrite the new tokens', async () => {
    shell.credentials.set('access_token', 'stale');
    const loading = loadTokens();
    setTokens('fresh', 'fresh-r');
    await loading;
    expect(getAccessToken()).toBe('fresh');
  });
});
