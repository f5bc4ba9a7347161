import { useEffect } from 'react';
import { BrowserRouter } from 'react-router';
import { useAuthStore } from '../../client/authStore';
import { AppRoutes } from './AppRoutes';
import { FullScreenLoading } from './LoadingView';

let initializeStarted = false;

/** The root component: restores the sign-in, then shows the route of the current address. */
export function App() {
  const isLoading = useAuthStore((s) => s.isLoading);

  useEffect(() => {
    if (initializeStarted) return;
    initializeStarted = true;
    void useAuthStore.getState().initialize();
  }, []);

  if (isLoading) return <FullScreenLoading />;
  return (
    <BrowserRouter>
      <AppRoutes />
    </BrowserRouter>
  );
}
