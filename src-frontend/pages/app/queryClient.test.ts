import { describe, expect, it } from 'vitest';
import { useAuthStore } from '../../client/authStore';
import { queryClient } from './queryClient';

describe('queryClient', () => {
  it('forgets what was read when the sign-in ends, and only then', () => {
    useAuthStore.setState({ isAuthenticated: true });
    queryClient.setQueryData(['session', 's1'], { id: 's1' });
    useAuthStore.setState({ user: null });
    expect(queryClient.getQueryData(['session', 's1'])).toEqual({ id: 's1' });
    useAuthStore.setState({ isAuthenticated: false });
    expect(queryClient.getQueryData(['session', 's1'])).toBeUndefined();
  });
});
