// Signed-in pages whose content is still to come: each shows only its title.

function PageTitle({ title }: { title: string }) {
  return (
    <div className="page">
      <h1>{title}</h1>
    </div>
  );
}

export const DashboardPage = () => <PageTitle title="Dashboard" />;
export const SessionsPage = () => <PageTitle title="Sessions" />;
export const SessionDetailPage = () => <PageTitle title="Session" />;
export const UploadPage = () => <PageTitle title="Upload VBO" />;
