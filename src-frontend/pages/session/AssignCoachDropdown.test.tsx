// @vitest-environment jsdom
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render as renderBare, waitFor } from '@testing-library/react';
import type { ReactElement } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { coachesApi, type CoachAccess } from '../../api/coachesApi';
import { AssignCoachDropdown } from './AssignCoachDropdown';

const coach = (id: string, status: CoachAccess['status'], email = ''): CoachAccess => ({
  id: `r-${id}`,
  coach_user_id: id,
  coach_email: email,
  driver_user_id: 'me',
  status,
  access_level: 'view',
});

const render = (ui: ReactElement) =>
  renderBare(<QueryClientProvider client={new QueryClient()}>{ui}</QueryClientProvider>);

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('AssignCoachDropdown', () => {
  it('names a coach by e-mail, else by user id, and marks the current coach', async () => {
    vi.spyOn(coachesApi, 'listMyCoaches').mockResolvedValue([
      coach('c1', 'active', 'one@example.test'),
      coach('c2', 'active'),
      coach('c3', 'revoked', 'gone@example.test'),
    ]);
    const view = render(<AssignCoachDropdown sessionId="s1" currentCoachId="c2" />);
    const button = view.getByRole('button', { name: 'Change Coach' });
    await act(async () => fireEvent.click(button));
    await waitFor(() => {
      const items = [...view.container.querySelectorAll('.dropdown-item')];
      expect(items.map((e) => [e.textContent, e.classList.contains('active')])).toEqual([
        ['one@example.test', false],
        ['c2', true],
      ]);
    });
  });

  it('reads "Assign Coach" without a current coach', () => {
    const view = render(<AssignCoachDropdown sessionId="s1" />);
    expect(view.container.querySelector('.coach-assign > button')?.textContent).toBe(
      'Assign Coach',
    );
  });
});
