import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { API_BASE_URL } from '../client/config';
import { FakeShell, json } from '../client/testing/FakeShell';
import { clearTokens, credentialsPersisted, setTokens } from '../client/tokens';
import { adminApi } from './adminApi';
import { coachesApi } from './coachesApi';

let shell: FakeShell;
const basePath = new URL(API_BASE_URL).pathname;

beforeEach(async () => {
  shell = new FakeShell().install();
  clearTokens();
  setTokens('A1', 'R1');
  await credentialsPersisted();
  shell.handler = () => json(200, { ok: true });
});

afterEach(() => shell.uninstall());

const sent = () =>
  shell.requests.map((r) => ({
    request: `${r.method} ${r.path.replace(basePath, '')}`,
    body: r.body ? r.json() : undefined,
  }));

describe('requests of the coaching and administration members', () => {
  const cases: Array<[string, () => Promise<unknown>, string, unknown]> = [
    [
      'inviteCoach',
      () => coachesApi.inviteCoach({ coach_email: 'c@x.test', access_level: 'annotate' }),
      'POST /coaches/invite',
      { coach_email: 'c@x.test', access_level: 'annotate' },
    ],
    ['listMyCoaches', () => coachesApi.listMyCoaches(), 'GET /coaches/my-coaches', undefined],
    [
      'revokeCoachAccess',
      () => coachesApi.revokeCoachAccess('r1'),
      'DELETE /coaches/access/r1',
      undefined,
    ],
    ['declineInvite', () => coachesApi.declineInvite('r1'), 'DELETE /coaches/access/r1', undefined],
    [
      'updateAccessLevel',
      () => coachesApi.updateAccessLevel('r1', 'full'),
      'PATCH /coaches/access/r1',
      { access_level: 'full' },
    ],
    [
      'setDefaultCoach',
      () => coachesApi.setDefaultCoach('u7'),
      'PUT /coaches/default',
      { coach_user_id: 'u7' },
    ],
    ['acceptInvite', () => coachesApi.acceptInvite('r2'), 'POST /coaches/accept/r2', undefined],
    [
      'allocateSession',
      () => coachesApi.allocateSession('s9', 'd1'),
      'POST /coaches/sessions/s9/allocate',
      { driver_user_id: 'd1' },
    ],
    ['getStats', () => adminApi.getStats(), 'GET /admin/stats', undefined],
    ['getUser', () => adminApi.getUser('u1'), 'GET /admin/users/u1', undefined],
    [
      'updateUser',
      () => adminApi.updateUser('u1', { can_coach: false }),
      'PATCH /admin/users/u1',
      { can_coach: false },
    ],
    ['suspendUser', () => adminApi.suspendUser('u1'), 'POST /admin/users/u1/suspend', undefined],
    [
      'reactivateUser',
      () => adminApi.reactivateUser('u1'),
      'POST /admin/users/u1/reactivate',
      undefined,
    ],
    ['resetMfa', () => adminApi.resetMfa('u1'), 'POST /admin/users/u1/reset-mfa', undefined],
    [
      'resendConfirmation',
      () => adminApi.resendConfirmation('u1'),
      'POST /admin/users/u1/resend-confirmation',
      undefined,
    ],
    ['deleteUser', () => adminApi.deleteUser('u1'), 'DELETE /admin/users/u1', undefined],
    ['getUsageRaw', () => adminApi.getUsageRaw(), 'GET /admin/usage', undefined],
    [
      'getUserUsageHistory',
      () => adminApi.getUserUsageHistory('u1'),
      'GET /admin/users/u1/usage-history',
      undefined,
    ],
    ['listUsers without options', () => adminApi.listUsers(), 'GET /admin/users', undefined],
    [
      'listUsers page 1, limit 20, suspended only',
      () => adminApi.listUsers({ page: 1, limit: 20, is_active: false }),
      'GET /admin/users?page=1&limit=20&is_active=false',
      undefined,
    ],
    [
      'listUsers with every key',
      () => adminApi.listUsers({ page: 3, limit: 20, search: 'a b&c', is_active: true }),
      'GET /admin/users?page=3&limit=20&search=a+b%26c&is_active=true',
      undefined,
    ],
    [
      'ids stay one path segment',
      () => adminApi.getUser('a/b?c'),
      'GET /admin/users/a%2Fb%3Fc',
      undefined,
    ],
  ];
  it.each(cases)('%s', async (_name, call, request, body) => {
    await call();
    expect(sent()).toEqual([{ request, body }]);
    expect(shell.requests[0].headers.authorization).toBe('Bearer A1');
  });
});

describe('reply shaping', () => {
  const relationships = [
    { id: 'p', status: 'pending' },
    { id: 'a', status: 'active' },
    { id: 'r', status: 'revoked' },
    { id: 'a2', status: 'active' },
  ];

  it('splits "/coaches/my-drivers" by status, leaving revoked relationships out', async () => {
    shell.handler = () => json(200, relationships);
    expect((await coachesApi.listPendingInvites()).map((r) => r.id)).toEqual(['p']);
    expect((await coachesApi.listMyDrivers()).map((r) => r.id)).toEqual(['a', 'a2']);
    expect(sent().map((s) => s.request)).toEqual([
      'GET /coaches/my-drivers',
      'GET /coaches/my-drivers',
    ]);
  });

  it('fails both lists when the drivers reply is not a list', async () => {
    shell.handler = () => json(200, { drivers: relationships });
    await expect(coachesApi.listPendingInvites()).rejects.toThrow();
    await expect(coachesApi.listMyDrivers()).rejects.toThrow();
  });

  it('reads the coaches as no entries when the service answers anything but a list', async () => {
    for (const reply of [{ status: 204, body: '', headers: {} }, json(200, {}), json(200, null)]) {
      shell.handler = () => reply;
      expect(await coachesApi.listMyCoaches()).toEqual([]);
    }
    shell.handler = () => json(200, relationships);
    expect(await coachesApi.listMyCoaches()).toEqual(relationships);
  });

  it('takes a list of users as one page holding all of them', async () => {
    const users = Array.from({ length: 7 }, (_, i) => ({ id: `u${i}` }));
    shell.handler = () => json(200, users);
    const list = await adminApi.listUsers({ page: 2, limit: 20 });
    expect(list).toEqual({ users, total: 7, page: 1, limit: 7, pages: 1 });
  });

  it('answers a paged users reply unchanged', async () => {
    const reply = { users: [{ id: 'u1' }], total: 41, page: 2, limit: 20 };
    shell.handler = () => json(200, reply);
    expect(await adminApi.listUsers({ page: 2, limit: 20 })).toEqual(reply);
  });

  it('lets an ApiError reach the caller', async () => {
    shell.handler = () => json(403, { message: 'Forbidden', code: 'FORBIDDEN' });
    const failure = await adminApi.getStats().catch((e: unknown) => e);
    expect(failure).toMatchObject({ message: 'Forbidden', status: 403, code: 'FORBIDDEN' });
  });
});
