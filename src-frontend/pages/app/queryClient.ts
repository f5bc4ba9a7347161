import { QueryClient } from '@tanstack/react-query';
import { useAuthStore } from '../../client/authStore';

/** The server-state cache of the whole interface. */
export const queryClient = new QueryClient({
  defaultOptions: {
    queries: {
      staleTime: 300_000,
      gcTime: 600_000,
      retry: 1,
      refetchOnWindowFocus: false,
    },
  },
});

// What one account has read is not shown to the next one signed in on this machine.
useAuthStore.subscribe((state, previous) => {
  if (previous.isAuthenticated && !state.isAuthenticated) queryClient.clear();
});
