import { lazy, Suspense, type ComponentType, type ReactNode } from 'react';
import { PageLoading } from '../../components/Spinner';

/**
 * A component whose code is fetched the first time it is shown, so the sign-in page does not
 * carry it. `pick` names the module's export.
 */
export function lazyNamed<P extends object, M>(
  load: () => Promise<M>,
  pick: (module: M) => ComponentType<P>,
): ComponentType<P> {
  const Lazy = lazy(async () => ({ default: pick(await load()) }));
  function Shown(props: P) {
    return (
      <LoadingFallback>
        <Lazy {...props} />
      </LoadingFallback>
    );
  }
  return Shown;
}

function LoadingFallback({ children }: { children: ReactNode }) {
  return <Suspense fallback={<PageLoading />}>{children}</Suspense>;
}
