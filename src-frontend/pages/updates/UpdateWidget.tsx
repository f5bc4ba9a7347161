import { useEffect } from 'react';
import { useUpdater } from './useUpdater';

export const FIRST_CHECK_DELAY_MS = 60_000;

const megabytes = (bytes: number) => (bytes / 1_048_576).toFixed(1);

function ProgressBar({ percent }: { percent: number }) {
  return (
    <div className="update-progress-bar-wrap">
      <div className="update-progress-bar" style={{ width: `${percent}%` }} />
    </div>
  );
}

function DismissibleHeader({ title, onDismiss }: { title: string; onDismiss: () => void }) {
  return (
    <div className="update-banner-header">
      <strong>{title}</strong>
      <button type="button" className="update-dismiss" title="Dismiss" onClick={onDismiss}>
        ✕
      </button>
    </div>
  );
}

/** The update offer in the sidebar footer: one check a minute after it is shown, then on demand. */
export function UpdateWidget() {
  const updater = useUpdater();
  const { checkForUpdates } = updater;

  useEffect(() => {
    const timer = setTimeout(() => void checkForUpdates(), FIRST_CHECK_DELAY_MS);
    return () => clearTimeout(timer);
  }, [checkForUpdates]);

  switch (updater.status) {
    case 'idle':
    case 'not-available':
      return (
        <button
          type="button"
          className="btn btn-secondary btn-sm update-check-btn"
          title="Check for updates"
          onClick={() => void checkForUpdates()}
        >
          {updater.status === 'idle' ? 'Check for updates' : '✓ Up to date'}
        </button>
      );
    case 'checking':
      return (
        <div className="update-status update-checking">
          <span className="update-spinner" /> Checking for updates…
        </div>
      );
    case 'available':
      return (
        <div className="update-banner">
          <DismissibleHeader title="Update available" onDismiss={updater.dismiss} />
          <div className="update-version">
            v{updater.update?.currentVersion} → v{updater.update?.version}
          </div>
          {updater.update?.body && <div className="update-notes">{updater.update.body}</div>}
          <button
            type="button"
            className="btn btn-primary btn-sm update-install-btn"
            onClick={() => void updater.downloadAndInstall()}
          >
            Download &amp; Install
          </button>
        </div>
      );
    case 'downloading':
      return (
        <div className="update-banner">
          <div className="update-banner-header">Downloading update…</div>
          <ProgressBar percent={updater.downloadProgress} />
          <div className="update-progress-label">
            {updater.downloadProgress}% — {megabytes(updater.downloadedBytes)} /{' '}
            {updater.totalBytes !== undefined ? megabytes(updater.totalBytes) : '…'} MB
          </div>
        </div>
      );
    case 'installing':
      return (
        <div className="update-banner">
          <div className="update-banner-header">Installing — relaunching shortly…</div>
          <ProgressBar percent={100} />
        </div>
      );
    case 'error':
      return (
        <div className="update-banner update-banner-error">
          <DismissibleHeader title="Update failed" onDismiss={updater.dismiss} />
          <div className="update-error-msg">{updater.errorMessage}</div>
          <button
            type="button"
            className="btn btn-secondary btn-sm"
            onClick={() => void checkForUpdates()}
          >
            Retry
          </button>
        </div>
      );
  }
}
