// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeUpdaterShell } from '../../client/testing/FakeUpdaterShell';
import { UpdateWidget } from './UpdateWidget';

const OFFER = { rid: 4, currentVersion: '0.2.23', version: '0.3.0', body: 'Faster uploads' };
let shell: FakeUpdaterShell;

beforeEach(() => {
  vi.useFakeTimers();
  shell = new FakeUpdaterShell().install();
});
afterEach(() => {
  cleanup();
  shell.uninstall();
  vi.useRealTimers();
});

const advance = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));
const text = (root: HTMLElement, selector: string) =>
  root.querySelector(selector)?.textContent ?? null;
const click = (root: HTMLElement, selector: string) =>
  act(async () => void fireEvent.click(root.querySelector(selector)!));

async function offered() {
  const { container } = render(<UpdateWidget />);
  await advance(60_000);
  await shell.answer('plugin:updater|check', OFFER);
  return container;
}

describe('UpdateWidget', () => {
  it('checks exactly once, 60 s after it is shown, without options', async () => {
    const { container } = render(<UpdateWidget />);
    expect(text(container, '.update-check-btn')).toBe('Check for updates');
    await advance(59_999);
    expect(shell.count('plugin:updater|check')).toBe(0);
    await advance(1);
    expect(shell.calls).toEqual([{ cmd: 'plugin:updater|check', args: {} }]);
    expect(text(container, '.update-status.update-checking')).toBe(' Checking for updates…');
    await shell.answer('plugin:updater|check', null);
    await advance(30 * 60_000);
    expect(shell.count('plugin:updater|check')).toBe(1);
  });

  it('starts no check when it goes away first', async () => {
    const { unmount } = render(<UpdateWidget />);
    await advance(30_000);
    unmount();
    await advance(60_000);
    expect(shell.calls).toEqual([]);
  });

  it('shows "✓ Up to date" for 3 s after finding nothing, then the button again', async () => {
    const { container } = render(<UpdateWidget />);
    await click(container, '.update-check-btn');
    await shell.answer('plugin:updater|check', null);
    expect(text(container, '.update-check-btn')).toBe('✓ Up to date');
    await advance(2999);
    expect(text(container, '.update-check-btn')).toBe('✓ Up to date');
    await advance(1);
    expect(text(container, '.update-check-btn')).toBe('Check for updates');
  });

  it('offers the versions and notes; "✕" hides the offer and lets the shell drop it', async () => {
    const root = await offered();
    expect(text(root, '.update-banner-header strong')).toBe('Update available');
    expect(text(root, '.update-version')).toBe('v0.2.23 → v0.3.0');
    expect(text(root, '.update-notes')).toBe('Faster uploads');
    expect(text(root, '.update-install-btn')).toBe('Download & Install');
    await click(root, '.update-dismiss');
    expect(text(root, '.update-check-btn')).toBe('Check for updates');
    expect(shell.calls.at(-1)).toEqual({ cmd: 'plugin:resources|close', args: { rid: 4 } });
  });

  it('downloads with progress, installs, then restarts the program', async () => {
    const root = await offered();
    await click(root, '.update-install-btn');
    expect(shell.calls.at(-1)?.args.rid).toBe(4);
    expect(text(root, '.update-banner-header')).toBe('Downloading update…');
    await shell.emit({ event: 'Started', data: { contentLength: 10_485_760 } });
    await shell.emit({ event: 'Progress', data: { chunkLength: 2_621_440 } });
    await shell.emit({ event: 'Progress', data: { chunkLength: 2_621_440 } });
    expect(text(root, '.update-progress-label')).toBe('50% — 5.0 / 10.0 MB');
    expect((root.querySelector('.update-progress-bar') as HTMLElement).style.width).toBe('50%');
    await shell.emit({ event: 'Finished' });
    expect(text(root, '.update-banner-header')).toBe('Installing — relaunching shortly…');
    expect((root.querySelector('.update-progress-bar') as HTMLElement).style.width).toBe('100%');
    expect(shell.count('plugin:process|restart')).toBe(0);
    await shell.answer('plugin:updater|download_and_install', null);
    expect(shell.count('plugin:process|restart')).toBe(1);
  });

  it('keeps the bar at 0 and shows "…" when the size is not announced', async () => {
    const root = await offered();
    await click(root, '.update-install-btn');
    await shell.emit({ event: 'Started', data: { contentLength: null } });
    await shell.emit({ event: 'Progress', data: { chunkLength: 1_572_864 } });
    expect(text(root, '.update-progress-label')).toBe('0% — 1.5 / … MB');
    expect((root.querySelector('.update-progress-bar') as HTMLElement).style.width).toBe('0%');
  });

  it('shows the shell\'s refusal; "Retry" checks again and "✕" goes back to idle', async () => {
    const root = await offered();
    await click(root, '.update-install-btn');
    const refusal =
      "Update refused: the update's signature does not match the downloaded file; nothing was installed";
    await shell.fail('plugin:updater|download_and_install', refusal);
    expect(root.querySelector('.update-banner.update-banner-error')).not.toBeNull();
    expect(text(root, '.update-banner-header strong')).toBe('Update failed');
    expect(text(root, '.update-error-msg')).toBe(refusal);
    expect(shell.count('plugin:process|restart')).toBe(0);

    await click(root, '.update-banner-error .btn-secondary');
    expect(shell.count('plugin:updater|check')).toBe(2);
    await shell.fail('plugin:updater|check', 'Update check failed: no network');
    expect(text(root, '.update-error-msg')).toBe('Update check failed: no network');
    await click(root, '.update-dismiss');
    expect(text(root, '.update-check-btn')).toBe('Check for updates');
  });

  it('a failed restart ends in the error state', async () => {
    const root = await offered();
    await click(root, '.update-install-btn');
    await shell.answer('plugin:updater|download_and_install', null);
    await shell.fail('plugin:process|restart', 'restart failed: Permission denied');
    expect(text(root, '.update-error-msg')).toBe('restart failed: Permission denied');
  });
});
