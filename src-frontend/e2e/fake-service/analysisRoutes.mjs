// FakeTelemetryService's analysis endpoints: stored results per session (listed, read in full,
// deleted one by one or all at once), the latest result, and starting a run. A run answers at
// once with its stored result when a test has put `nextRun` in place; otherwise it is queued as a
// job, reported over the progress socket, that ends `jobMs` after its trigger with the findings
// read off the session's laps (or when a test finishes it; never by itself when jobMs is null).
import crypto from 'node:crypto';
import { findingsOfSession } from './lapFindings.mjs';

export function analysisRoutes({ bearerAccount, sendProgress, NOT_SIGNED_IN, sessions, jobMs }) {
  const results = new Map(); // session id -> stored results, oldest first (listed newest first)
  const jobs = new Map(); // job id -> {session_id, status, options, result}
  let jobCount = 0;
  const state = { nextRun: null };
  const timers = new Set();

  function later(ms, action) {
    const timer = setTimeout(() => {
      timers.delete(timer);
      action();
    }, ms);
    timer.unref();
    timers.add(timer);
  }

  function finishJob(jobId, fields = {}, status = 'completed') {
    const job = jobs.get(jobId);
    job.status = status;
    job.result = addResult(job.session_id, fields);
    return job.result;
  }

  function runJob(jobId) {
    const job = jobs.get(jobId);
    const progress = (phase, data) =>
      sendProgress({
        event: `analysis:${phase}`,
        session_id: job.session_id,
        data: { job_id: jobId, ...data },
      });
    later(0, () => progress('queued', { message: 'Analysis queued' }));
    later(jobMs / 2, () => {
      if (!job.result) progress('started', { message: 'Reading the laps…', percent: 50 });
    });
    later(jobMs, () => {
      if (job.result || jobs.get(jobId) !== job) return;
      const bulk = sessions.bulkOf(job.session_id);
      const result = finishJob(jobId, findingsOfSession(bulk, job.options));
      progress('complete', { message: 'Analysis complete', result_id: result.id });
    });
  }

  function addResult(sessionId, fields = {}) {
    const record = {
      id: fields.id ?? crypto.randomUUID(),
      session_id: sessionId,
      status: 'completed',
      user_id: 'owner-1',
      created_at: fields.completed_at ?? new Date().toISOString(),
      completed_at: new Date().toISOString(),
      findings: [],
      ...fields,
    };
    results.set(sessionId, [...(results.get(sessionId) ?? []), record]);
    return record;
  }

  const summary = (record) => {
    const copy = { ...record };
    delete copy.findings;
    delete copy.executive_summary;
    return copy;
  };
  const allResults = () => [...results.values()].flat();

  // [method, pattern, handler({id, body})]
  const routes = [
    [
      'POST',
      /^\/analysis\/trigger$/,
      ({ body }) => {
        const sessionId = body?.session_id;
        if (state.nextRun) {
          const run = state.nextRun;
          state.nextRun = null;
          return [200, addResult(sessionId, typeof run === 'object' ? run : {})];
        }
        const jobId = `job-${++jobCount}`;
        jobs.set(jobId, { session_id: sessionId, status: 'running', options: body?.options ?? {} });
        if (jobMs !== null && jobMs !== undefined) runJob(jobId);
        return [200, { job_id: jobId, status: 'queued' }];
      },
    ],
    [
      'GET',
      /^\/analysis\/status\/([^/]+)$/,
      ({ id }) => {
        const job = jobs.get(id);
        if (!job) return [200, { status: 'running' }];
        return [200, job.result ? { ...job.result, status: job.status } : { status: job.status }];
      },
    ],
    [
      'GET',
      /^\/analysis\/sessions\/([^/]+)\/results$/,
      ({ id }) => [200, { results: (results.get(id) ?? []).map(summary).reverse() }],
    ],
    [
      'GET',
      /^\/analysis\/sessions\/([^/]+)\/results\/latest$/,
      ({ id }) => {
        const list = results.get(id) ?? [];
        return list.length > 0
          ? [200, list[list.length - 1]]
          : [404, { message: 'No analysis results for this session', code: 'NOT_FOUND' }];
      },
    ],
    [
      'DELETE',
      /^\/analysis\/sessions\/([^/]+)\/results$/,
      ({ id }) => {
        const count = results.get(id)?.length ?? 0;
        results.delete(id);
        return [200, { deleted: count }];
      },
    ],
    [
      'GET',
      /^\/analysis\/results\/([^/]+)$/,
      ({ id }) => {
        const found = allResults().find((r) => r.id === id);
        return found ? [200, found] : [404, { message: 'Result not found', code: 'NOT_FOUND' }];
      },
    ],
    [
      'DELETE',
      /^\/analysis\/results\/([^/]+)$/,
      ({ id }) => {
        for (const [sessionId, list] of results) {
          const rest = list.filter((r) => r.id !== id);
          if (rest.length === list.length) continue;
          results.set(sessionId, rest);
          return [200, { message: 'Result deleted' }];
        }
        return [404, { message: 'Result not found', code: 'NOT_FOUND' }];
      },
    ],
  ];

  async function handle({ method, path, body, req }) {
    if (!path.startsWith('/analysis/')) return undefined;
    if (!bearerAccount(req)) return NOT_SIGNED_IN;
    for (const [routeMethod, pattern, handler] of routes) {
      const match = routeMethod === method ? pattern.exec(path) : null;
      if (!match) continue;
      const id = match[1] === undefined ? undefined : decodeURIComponent(match[1]);
      return handler({ id, body });
    }
    return undefined;
  }

  return {
    handle,
    api: {
      results,
      addResult,
      /** The next trigger answers at once with this run (its fields), stored as a result. */
      set nextRun(run) {
        state.nextRun = run;
      },
      /** Ends a queued job: its status reads `status` with the result stored for its session. */
      finishJob,
      jobs,
      /** A progress message of the session's analysis. */
      progress(sessionId, phase, data = {}) {
        sendProgress({ event: `analysis:${phase}`, session_id: sessionId, data });
      },
      clear() {
        for (const timer of timers) clearTimeout(timer);
        timers.clear();
        results.clear();
        jobs.clear();
        state.nextRun = null;
      },
    },
  };
}
