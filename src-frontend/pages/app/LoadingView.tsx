import { Spinner } from '../../components/Spinner';

export function FullScreenLoading() {
  return (
    <div className="page-loading full-screen">
      <Spinner size="lg" />
    </div>
  );
}
