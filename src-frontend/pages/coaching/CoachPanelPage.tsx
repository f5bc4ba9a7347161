import { PageLoading } from '../../components/Spinner';
import { AllocateDialog } from './AllocateDialog';
import { DriverSessions } from './DriverSessions';
import { OwnSessions } from './OwnSessions';
import { PendingInvites } from './PendingInvites';
import { useCoachPanel } from './useCoachPanel';

/** A coach's side of the relationships: invitations, drivers' sessions, allocations. */
export function CoachPanelPage() {
  const panel = useCoachPanel();

  if (panel.loading) {
    return <PageLoading />;
  }

  return (
    <div className="page">
      <h1>Coach Panel</h1>
      {panel.invites.length > 0 && (
        <PendingInvites
          invites={panel.invites}
          onAccept={(invite) => void panel.accept(invite)}
          onDecline={(invite) => void panel.decline(invite)}
        />
      )}
      <DriverSessions
        drivers={panel.drivers}
        selected={panel.selected}
        onSelect={panel.setSelected}
        sessions={panel.driverSessions}
        loading={panel.driverSessionsLoading}
      />
      <OwnSessions
        sessions={panel.ownSessions}
        loading={panel.ownLoading}
        drivers={panel.drivers}
        onAllocate={panel.allocation.open}
      />
      <AllocateDialog allocation={panel.allocation} drivers={panel.drivers} />
    </div>
  );
}
