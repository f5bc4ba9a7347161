// What the coach panel's parts show alike: a driver's name, a date, a session's status.
import type { CoachAccess } from '../../api/coachesApi';
import { Badge } from '../../components/Badge';

export const driverName = (r: CoachAccess) => r.driver_email || r.driver_user_id;
export const localDate = (text: string | undefined) =>
  text ? new Date(text).toLocaleDateString() : '';

export function StatusBadge({ status }: { status: string }) {
  return <Badge variant={status === 'ready' ? 'success' : 'info'}>{status}</Badge>;
}
