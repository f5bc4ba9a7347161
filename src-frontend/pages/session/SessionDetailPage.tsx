// /sessions/:id — one session: header, six tabs, and the selections the tabs share.
import { useParams } from 'react-router';
import { ErrorMessage } from '../../components/ErrorMessage';
import { PageLoading } from '../../components/Spinner';
import { SessionHeader, SessionTabNav } from './SessionHeader';
import { SessionTabContent } from './SessionTabContent';
import { useSessionDetail } from './useSessionDetail';

export function SessionDetailPage() {
  const { id = '' } = useParams();
  // A page of its own per session, so no selection or folder carries over to another session.
  return <SessionDetail key={id} id={id} />;
}

function SessionDetail({ id }: { id: string }) {
  const state = useSessionDetail(id);
  const { data, focus } = state;
  const { session } = data;

  if (data.sessionLoading) return <PageLoading />;
  if (data.sessionError) return <ErrorMessage message={data.sessionError} />;
  if (!session) return <ErrorMessage message="Session not found" />;

  return (
    <div className="page">
      <SessionHeader session={session} onDelete={() => void state.remove()} />
      <SessionTabNav tab={focus.tab} onTab={focus.selectTab} />
      <SessionTabContent session={session} state={state} />
    </div>
  );
}
