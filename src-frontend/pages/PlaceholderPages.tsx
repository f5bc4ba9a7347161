// Signed-in pages whose content is still to come: each shows only its title.

function PageTitle({ title }: { title: string }) {
  return (
    <div className="page">
      <h1>{title}</h1>
    </div>
  );
}

export const MyCoachesPage = () => <PageTitle title="My Coaches" />;
export const CoachPanelPage = () => <PageTitle title="Coach Panel" />;
export const AdminPanel = () => <PageTitle title="Admin" />;
