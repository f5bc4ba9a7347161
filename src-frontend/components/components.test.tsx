// @vitest-environment jsdom
import { cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { emptyProgressState, type ProgressState } from '../client/progressStore';
import { Badge } from './Badge';
import { ErrorMessage } from './ErrorMessage';
import { Modal } from './Modal';
import { ProgressDisplay } from './ProgressDisplay';
import { Spinner } from './Spinner';

afterEach(cleanup);

const record = (fields: Partial<ProgressState>): ProgressState => ({
  ...emptyProgressState(),
  ...fields,
});
const show = (fields: Partial<ProgressState>) =>
  render(<ProgressDisplay progress={record(fields)} />).container;
const text = (root: HTMLElement, selector: string) =>
  root.querySelector(selector)?.textContent ?? null;

describe('ProgressDisplay', () => {
  it('shows nothing for a record that is neither active nor has a phase', () => {
    expect(show({}).innerHTML).toBe('');
  });

  it('an analysis at step 2 in progress slides without width, steps or percentage', () => {
    const root = show({
      domain: 'analysis',
      active: true,
      step: 2,
      totalSteps: 5,
      phase: 'progress',
      percent: 40,
    });
    const fill = root.querySelector('.ws-progress-bar-fill') as HTMLElement;
    expect(fill.className).toBe('ws-progress-bar-fill indeterminate');
    expect(fill.style.width).toBe('');
    expect(root.querySelector('.ws-progress-steps')).toBeNull();
    expect(root.querySelector('.ws-progress-percent')).toBeNull();
    expect(root.querySelector('[role=progressbar]')!.hasAttribute('aria-valuenow')).toBe(false);
  });

  it('is read out as a progress bar named by its message, its percentage the value', () => {
    const bar = show({
      active: true,
      message: 'Sending parsed data… 1.0 of 2.0 MiB',
      percent: 50,
    }).querySelector('[role=progressbar]')!;
    expect(bar.getAttribute('aria-label')).toBe('Sending parsed data… 1.0 of 2.0 MiB');
    expect(bar.getAttribute('aria-valuenow')).toBe('50');
  });

  it('an analysis at step 3 of 5 shows its steps and percentage again', () => {
    const root = show({
      domain: 'analysis',
      active: true,
      step: 3,
      totalSteps: 5,
      phase: 'progress',
      percent: 60,
    });
    expect(text(root, '.ws-progress-steps')).toBe('Step 3 / 5');
    expect(text(root, '.ws-progress-percent')).toBe('60%');
  });

  it.each([
    [
      'a processing record ignores the retry delay',
      { domain: 'processing', retryDelaySeconds: 30 },
      null,
      null,
    ],
    [
      'a retrying analysis shows the note, not the elapsed time',
      { domain: 'analysis', retryDelaySeconds: 30, attempt: 2, maxAttempts: 3, elapsedSeconds: 70 },
      'Retrying in 30s (attempt 2/3)',
      null,
    ],
    [
      'an analysis shows its elapsed time',
      { domain: 'analysis', elapsedSeconds: 70 },
      null,
      '1:10',
    ],
  ])('%s', (_, fields, retry, elapsed) => {
    const root = show({ active: true, phase: 'progress', ...fields } as Partial<ProgressState>);
    expect(text(root, '.ws-progress-retry')).toBe(retry);
    expect(text(root, '.ws-progress-elapsed')).toBe(elapsed);
  });

  it('draws a full bar for 130 % while the text says 130%', () => {
    const root = show({ active: true, percent: 130 });
    expect((root.querySelector('.ws-progress-bar-fill') as HTMLElement).style.width).toBe('100%');
    expect(text(root, '.ws-progress-percent')).toBe('130%');
  });

  it('a finished record still shows, with an empty message, and "Processing…" only while active', () => {
    expect(text(show({ phase: 'complete', percent: 100 }), '.ws-progress-message')).toBe('');
    expect(text(show({ active: true }), '.ws-progress-message')).toBe('Processing…');
    expect(show({ phase: 'complete' }).querySelector('.ws-progress-bar-fill')!.className).toBe(
      'ws-progress-bar-fill complete',
    );
  });

  it.each([
    [['gap at lap 3'], '⚠ Warning'],
    [['a', 'b'], '⚠ Warnings'],
  ])('warnings %j are headed %s and listed in order', (errors, heading) => {
    const root = show({ phase: 'complete', processingErrors: errors });
    expect(text(root, '.alert-warning strong')).toBe(heading);
    expect([...root.querySelectorAll('.alert-warning li')].map((li) => li.textContent)).toEqual(
      errors,
    );
  });

  it('a failed record shows the error class and its text; without a text, no alert', () => {
    const failed = show({ phase: 'error', error: 'Bad file' });
    expect(failed.querySelector('.ws-progress-bar-fill')!.className).toBe(
      'ws-progress-bar-fill error',
    );
    expect(text(failed, '.alert-error')).toBe('Bad file');
    cleanup();
    expect(show({ phase: 'error' }).querySelector('.alert-error')).toBeNull();
  });

  it('puts the caller class after "ws-progress " and can hide the steps', () => {
    const { container } = render(
      <ProgressDisplay
        progress={record({ active: true, step: 1, totalSteps: 3 })}
        className="compact"
        showSteps={false}
      />,
    );
    expect(container.firstElementChild!.className).toBe('ws-progress compact');
    expect(container.querySelector('.ws-progress-steps')).toBeNull();
  });
});

describe('shared components', () => {
  it('Modal closes by the overlay and by ×, not by clicks inside the panel', () => {
    const onClose = vi.fn();
    const { container, rerender } = render(
      <Modal isOpen onClose={onClose} title="Edit">
        <p>Body</p>
      </Modal>,
    );
    fireEvent.click(container.querySelector('.modal-body p')!);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(container.querySelector('.modal-overlay')!);
    fireEvent.click(container.querySelector('.modal-close')!);
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(text(container, '.modal-header h3')).toBe('Edit');
    rerender(<Modal isOpen={false} onClose={onClose} title="Edit" />);
    expect(container.innerHTML).toBe('');
  });

  it('ErrorMessage offers "Retry" only with a handler', () => {
    const onRetry = vi.fn();
    const { container } = render(<ErrorMessage message="Failed to load" onRetry={onRetry} />);
    fireEvent.click(container.querySelector('button.btn.btn-secondary')!);
    expect(onRetry).toHaveBeenCalled();
    expect(text(container, '.error-message p')).toBe('Failed to load');
    cleanup();
    expect(render(<ErrorMessage message="x" />).container.querySelector('button')).toBeNull();
  });

  it.each([
    [<Badge variant="success">active</Badge>, 'badge badge-success'],
    [<Spinner />, 'spinner'],
    [<Spinner size="sm" />, 'spinner spinner-sm'],
    [<Spinner size="lg" />, 'spinner spinner-lg'],
  ])('%# carries its classes', (element, className) => {
    expect(render(element).container.firstElementChild!.className).toBe(className);
  });
});
