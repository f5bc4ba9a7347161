import clsx from 'clsx';

export type SpinnerSize = 'sm' | 'md' | 'lg';

export function Spinner({ size = 'md' }: { size?: SpinnerSize }) {
  return (
    <div
      className={clsx('spinner', size === 'sm' && 'spinner-sm', size === 'lg' && 'spinner-lg')}
    />
  );
}

/** A whole page waiting for its data. */
export function PageLoading() {
  return (
    <div className="page-loading">
      <Spinner size="lg" />
    </div>
  );
}
