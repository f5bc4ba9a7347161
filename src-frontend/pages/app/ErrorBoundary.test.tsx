// @vitest-environment jsdom
import { cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ErrorBoundary } from './ErrorBoundary';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

let broken = true;
function Fragile() {
  if (broken) throw new Error('Lap data missing');
  return <p>Laps</p>;
}

describe('ErrorBoundary', () => {
  it('shows the panel with the message, logs it, and renders the children again on "Try again"', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    broken = true;
    const { container, getByText } = render(
      <ErrorBoundary>
        <Fragile />
      </ErrorBoundary>,
    );
    expect(getByText('Something went wrong')).toBeTruthy();
    expect(getByText('Lap data missing')).toBeTruthy();
    expect(error.mock.calls.some((args) => args[0] === 'ErrorBoundary caught:')).toBe(true);
    broken = false;
    fireEvent.click(container.querySelector('button.btn.btn-primary')!);
    expect(getByText('Laps')).toBeTruthy();
  });

  it('shows the given fallback instead, and a default text for an error without a message', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    function Silent(): never {
      throw new Error('');
    }
    expect(
      render(
        <ErrorBoundary fallback={<em>fallback</em>}>
          <Silent />
        </ErrorBoundary>,
      ).container.innerHTML,
    ).toBe('<em>fallback</em>');
    cleanup();
    expect(
      render(
        <ErrorBoundary>
          <Silent />
        </ErrorBoundary>,
      ).getByText('An unexpected error occurred.'),
    ).toBeTruthy();
  });
});
