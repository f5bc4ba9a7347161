// FakeTelemetryService's coaching and administration endpoints: driver-coach relationships
// (invitations, access levels, the default coach, allocation of a coach's sessions, a session's
// coach) and the administrators' statistics, user list, user actions and usage. Everything is in
// memory; the accounts are the service's own, with the administration fields added on first use.
import crypto from 'node:crypto';

const FORBIDDEN = [403, { message: 'Administrator access required', code: 'FORBIDDEN' }];
const USER_NOT_FOUND = [404, { message: 'User not found', code: 'NOT_FOUND' }];
const RELATIONSHIP_NOT_FOUND = [404, { message: 'Relationship not found', code: 'NOT_FOUND' }];

export function coachingRoutes({ accounts, sessions, bearerAccount, NOT_SIGNED_IN }) {
  const relationships = []; // {id, coach_user_id, driver_user_id, status, access_level}
  const usageHistory = new Map(); // user id -> entries

  // The administration fields of an account, with their defaults.
  function adminFields(account) {
    account.is_active ??= true;
    account.email_confirmed ??= true;
    account.registered_at ??= '2026-01-15T09:30:00Z';
    account.total_sessions ??= 0;
    return account;
  }
  const byId = (id) => [...accounts.values()].find((a) => a.id === id);
  const emailOf = (id) => byId(id)?.email;

  function relationshipRecord(r) {
    return { ...r, coach_email: emailOf(r.coach_user_id), driver_email: emailOf(r.driver_user_id) };
  }

  function adminUser(account) {
    const a = adminFields(account);
    return {
      id: a.id,
      email: a.email,
      is_active: a.is_active,
      is_admin: a.is_admin,
      can_coach: a.can_coach,
      can_drive: a.can_drive,
      email_confirmed: a.email_confirmed,
      mfa_enabled: a.mfa_enabled,
      registered_at: a.registered_at,
      total_sessions: a.total_sessions,
      ...(a.usage ? { usage: a.usage } : {}),
      coach_relationships: relationships
        .filter((r) => r.coach_user_id === a.id || r.driver_user_id === a.id)
        .map((r) => {
          const asCoach = r.coach_user_id === a.id;
          return {
            id: r.id,
            role: asCoach ? 'coach' : 'driver',
            other_email: emailOf(asCoach ? r.driver_user_id : r.coach_user_id),
            status: r.status,
            access_level: r.access_level,
          };
        }),
    };
  }

  function listUsers(query) {
    const search = (query.get('search') ?? '').toLowerCase();
    const active = query.get('is_active');
    const all = [...accounts.values()]
      .map(adminFields)
      .filter((a) => !search || a.email.toLowerCase().includes(search))
      .filter((a) => active === null || String(a.is_active) === active);
    const limit = Number(query.get('limit')) || 20;
    const page = Number(query.get('page')) || 1;
    return [
      200,
      {
        users: all.slice((page - 1) * limit, page * limit).map(adminUser),
        total: all.length,
        page,
        limit,
        pages: Math.max(1, Math.ceil(all.length / limit)),
      },
    ];
  }

  // [method, pattern, handler({id, query, body, account})]
  const coachRoutes = [
    [
      'POST',
      /^\/coaches\/invite$/,
      ({ body, account }) => {
        const coach = accounts.get(body?.coach_email);
        if (!coach) return [404, { message: 'No coach with this email', code: 'NOT_FOUND' }];
        const r = {
          id: crypto.randomUUID(),
          coach_user_id: coach.id,
          driver_user_id: account.id,
          status: 'pending',
          access_level: body.access_level,
        };
        relationships.push(r);
        return [201, relationshipRecord(r)];
      },
    ],
    [
      'GET',
      /^\/coaches\/my-coaches$/,
      ({ account }) => [
        200,
        relationships.filter((r) => r.driver_user_id === account.id).map(relationshipRecord),
      ],
    ],
    [
      'GET',
      /^\/coaches\/my-drivers$/,
      ({ account }) => [
        200,
        relationships.filter((r) => r.coach_user_id === account.id).map(relationshipRecord),
      ],
    ],
    [
      'PATCH',
      /^\/coaches\/access\/([^/]+)$/,
      ({ id, body }) => {
        const r = relationships.find((x) => x.id === id);
        if (!r) return RELATIONSHIP_NOT_FOUND;
        r.access_level = body?.access_level;
        return [200, relationshipRecord(r)];
      },
    ],
    [
      'DELETE',
      /^\/coaches\/access\/([^/]+)$/,
      ({ id }) => {
        const r = relationships.find((x) => x.id === id);
        if (!r) return RELATIONSHIP_NOT_FOUND;
        r.status = 'revoked';
        return [200, { message: 'Access revoked' }];
      },
    ],
    [
      'POST',
      /^\/coaches\/accept\/([^/]+)$/,
      ({ id }) => {
        const r = relationships.find((x) => x.id === id);
        if (!r) return RELATIONSHIP_NOT_FOUND;
        r.status = 'active';
        return [200, relationshipRecord(r)];
      },
    ],
    [
      'PUT',
      /^\/coaches\/default$/,
      ({ body, account }) => {
        account.default_coach_id = body?.coach_user_id ?? null;
        return [200, { message: 'Default coach set' }];
      },
    ],
    [
      'POST',
      /^\/coaches\/sessions\/([^/]+)\/allocate$/,
      ({ id, body }) => {
        const record = sessions.records.get(id);
        if (!record) return [404, { message: 'Session not found', code: 'NOT_FOUND' }];
        record.allocated_driver_id = body?.driver_user_id;
        return [200, { message: 'Session allocated' }];
      },
    ],
    [
      'POST',
      /^\/coaches\/sessions\/([^/]+)\/assign$/,
      ({ id, body }) => {
        const record = sessions.records.get(id);
        if (!record) return [404, { message: 'Session not found', code: 'NOT_FOUND' }];
        if (!byId(body?.coach_user_id))
          return [404, { message: 'Coach not found', code: 'NOT_FOUND' }];
        record.assigned_coach_user_id = body.coach_user_id;
        return [200, { message: 'Coach assigned' }];
      },
    ],
    [
      'GET',
      /^\/coach\/drivers\/([^/]+)\/sessions$/,
      ({ id, account }) => {
        const granted = relationships.some(
          (r) => r.coach_user_id === account.id && r.driver_user_id === id && r.status === 'active',
        );
        if (!granted) return [403, { message: 'No access to this driver', code: 'FORBIDDEN' }];
        // The fields the coach reads of a driver's session.
        const list = [...sessions.records.values()]
          .filter((s) => s.owner_user_id === id)
          .map((s) => ({
            id: s.id,
            name: s.session_name,
            track_name: s.track_name ?? '',
            date: s.uploaded_at,
            status: s.status ?? 'ready',
          }));
        return [200, { sessions: list, total: list.length }];
      },
    ],
  ];

  const userAction =
    (change) =>
    ({ id }) => {
      const user = byId(id);
      if (!user) return USER_NOT_FOUND;
      change(adminFields(user));
      return [200, { message: 'Done' }];
    };

  const adminRoutes = [
    [
      'GET',
      /^\/admin\/stats$/,
      () => {
        const all = [...accounts.values()].map(adminFields);
        const count = (test) => all.filter(test).length;
        return [
          200,
          {
            total_users: all.length,
            active_users: count((a) => a.is_active),
            suspended_users: count((a) => !a.is_active),
            total_sessions: sessions.records.size,
            total_analyses_this_period: all.reduce(
              (n, a) => n + (a.usage?.llm_analyses_count ?? 0),
              0,
            ),
            email_confirmed_users: count((a) => a.email_confirmed),
            mfa_enabled_users: count((a) => a.mfa_enabled),
          },
        ];
      },
    ],
    ['GET', /^\/admin\/users$/, ({ query }) => listUsers(query)],
    [
      'GET',
      /^\/admin\/users\/([^/]+)$/,
      ({ id }) => (byId(id) ? [200, adminUser(byId(id))] : USER_NOT_FOUND),
    ],
    [
      'PATCH',
      /^\/admin\/users\/([^/]+)$/,
      ({ id, body }) =>
        userAction((user) => {
          for (const key of ['is_admin', 'can_coach', 'can_drive'])
            if (typeof body?.[key] === 'boolean') user[key] = body[key];
        })({ id }),
    ],
    [
      'DELETE',
      /^\/admin\/users\/([^/]+)$/,
      ({ id }) => {
        const user = byId(id);
        if (!user) return USER_NOT_FOUND;
        accounts.delete(user.email);
        return [200, { message: 'User deleted' }];
      },
    ],
    ['POST', /^\/admin\/users\/([^/]+)\/suspend$/, userAction((u) => (u.is_active = false))],
    ['POST', /^\/admin\/users\/([^/]+)\/reactivate$/, userAction((u) => (u.is_active = true))],
    ['POST', /^\/admin\/users\/([^/]+)\/reset-mfa$/, userAction((u) => (u.mfa_enabled = false))],
    ['POST', /^\/admin\/users\/([^/]+)\/resend-confirmation$/, userAction(() => undefined)],
    [
      'GET',
      /^\/admin\/users\/([^/]+)\/usage-history$/,
      ({ id }) => (byId(id) ? [200, usageHistory.get(id) ?? []] : USER_NOT_FOUND),
    ],
    [
      'GET',
      /^\/admin\/usage$/,
      () => [
        200,
        [...accounts.values()]
          .filter((a) => a.usage)
          .map((a) => ({
            user_id: a.id,
            email: a.email,
            period_start: '2026-12-01T00:00:00Z',
            period_end: '2026-12-31T23:59:59Z',
            ...a.usage,
          })),
      ],
    ],
  ];

  function handle({ method, path, url, body, req }) {
    const isCoach = path.startsWith('/coaches/') || path.startsWith('/coach/');
    const isAdmin = path.startsWith('/admin/');
    if (!isCoach && !isAdmin) return undefined;
    const account = bearerAccount(req);
    if (!account) return NOT_SIGNED_IN;
    if (isAdmin && !account.is_admin) return FORBIDDEN;
    for (const [routeMethod, pattern, handler] of isAdmin ? adminRoutes : coachRoutes) {
      const match = routeMethod === method ? pattern.exec(path) : null;
      if (!match) continue;
      const id = match[1] === undefined ? undefined : decodeURIComponent(match[1]);
      return handler({ id, query: url.searchParams, body, account });
    }
    return undefined;
  }

  return {
    handle,
    api: {
      relationships,
      /** A relationship between two accounts (by e-mail). */
      addRelationship({ coach, driver, status = 'active', access_level = 'view' }) {
        const r = {
          id: crypto.randomUUID(),
          coach_user_id: accounts.get(coach).id,
          driver_user_id: accounts.get(driver).id,
          status,
          access_level,
        };
        relationships.push(r);
        return r;
      },
      /** Administration fields of an account (is_active, email_confirmed, usage, ...). */
      setUserFields(email, fields) {
        Object.assign(adminFields(accounts.get(email)), fields);
      },
      setUsageHistory(email, entries) {
        usageHistory.set(accounts.get(email).id, entries);
      },
      clear() {
        relationships.length = 0;
        usageHistory.clear();
      },
    },
  };
}
