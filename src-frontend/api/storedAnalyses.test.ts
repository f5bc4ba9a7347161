import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionsApi } from './sessionsApi';
import { startServiceWorld, type ServiceWorld } from './testing/serviceWorld';

let world: ServiceWorld;
beforeAll(async () => {
  world = await startServiceWorld();
});
afterAll(() => world.close());
beforeEach(() => {
  world.service.sessions.clear();
  world.clearLog();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

const reply = (key: string, status: number, body?: unknown) =>
  world.service.sessions.reply(key, status, body);
const LATEST = 'GET /analysis/sessions/S/results/latest';
const stored = { id: 501, status: 'completed', results: { advice: [{ title: 'Brake later' }] } };

describe('stored analysis results', () => {
  it('getLatestAnalysis: null for 404, the id as text, other failures through', async () => {
    expect(await sessionsApi.getLatestAnalysis('S')).toBeNull();
    reply(LATEST, 200, stored);
    expect(await sessionsApi.getLatestAnalysis('S')).toMatchObject({
      persisted_result_id: '501',
      findings: [{ title: 'Brake later' }],
    });
    reply(LATEST, 200, { status: 'complete' });
    expect((await sessionsApi.getLatestAnalysis('S'))?.persisted_result_id).toBe('');
    reply(LATEST, 500, { message: 'Down' });
    await expect(sessionsApi.getLatestAnalysis('S')).rejects.toMatchObject({ status: 500 });
  });

  it('listSessionAnalyses reads {items}, keeps completed ones as summaries', async () => {
    reply('GET /analysis/sessions/S/results', 200, {
      items: [
        {
          id: 1,
          status: 'Completed',
          user_id: 7,
          created_at: 'c1',
          completed_at: 'd1',
          agent_model: 'm',
        },
        { id: 2, status: 'running' },
        { id: 3, status: 'complete', completed_at: '' },
      ],
    });
    expect(await sessionsApi.listSessionAnalyses('S')).toEqual([
      {
        id: '1',
        session_id: 'S',
        status: 'complete',
        triggered_by: '7',
        triggered_at: 'c1',
        completed_at: 'd1',
        analysis_timestamp: 'd1',
        findings: [],
        agent_model: 'm',
        persisted_result_id: '1',
      },
      {
        id: '3',
        session_id: 'S',
        status: 'complete',
        triggered_by: '',
        triggered_at: '',
        findings: [],
        persisted_result_id: '3',
      },
    ]);
  });

  it('only running results: the empty list, the latest result not asked', async () => {
    reply('GET /analysis/sessions/S/results', 200, [{ id: 2, status: 'running' }]);
    expect(await sessionsApi.listSessionAnalyses('S')).toEqual([]);
    expect(world.lines()).toEqual(['GET /analysis/sessions/S/results']);
  });

  it.each([
    ['an empty list', 200, { results: [] }],
    ['a failed read', 500, { message: 'x' }],
  ])('%s falls back to the latest result', async (_, status, body) => {
    reply('GET /analysis/sessions/S/results', status, body);
    reply(LATEST, 200, stored);
    const list = await sessionsApi.listSessionAnalyses('S');
    expect(list.map((r) => r.persisted_result_id)).toEqual(['501']);
    expect(world.lines()).toEqual(['GET /analysis/sessions/S/results', LATEST]);
  });

  it('getAnalysisResultById answers the run asked for, its findings or none', async () => {
    reply('GET /analysis/results/r%201', 200, { results: [{ title: 'Own' }] });
    reply(LATEST, 200, stored);
    expect(await sessionsApi.getAnalysisResultById('r 1', 'S')).toMatchObject({
      persisted_result_id: 'r 1',
      findings: [{ title: 'Own' }],
    });
    // A run without findings is not the newest run's: it answers itself, empty.
    reply('GET /analysis/results/r%201', 200, { id: 'r 1', results: [] });
    expect(await sessionsApi.getAnalysisResultById('r 1', 'S')).toMatchObject({
      persisted_result_id: 'r 1',
      findings: [],
    });
    expect(world.lines()).not.toContain(LATEST);
  });

  it.each([
    ['is another run', 200, stored, null],
    ['is the run asked for', 200, { ...stored, id: 'r 1' }, 'r 1'],
    ['fails too', 500, { message: 'x' }, null],
  ])(
    'an unreadable result: the latest stands in only when it %s',
    async (_, status, latest, id) => {
      reply('GET /analysis/results/r%201', 500, { message: 'Down' });
      reply(LATEST, status, latest);
      const answer = await sessionsApi.getAnalysisResultById('r 1', 'S');
      expect(answer?.persisted_result_id ?? null).toBe(id);
    },
  );

  it('deletions, the analysis read and a note go to their paths', async () => {
    reply('GET /analysis/session/S', 200, { status: 'done', findings: [{ title: 'x' }] });
    reply('DELETE /analysis/results/r1', 200, {});
    reply('DELETE /analysis/sessions/S/results', 200, {});
    world.service.sessions.addSession({ id: 'S' });
    expect((await sessionsApi.getAnalysis('S')).status).toBe('complete');
    await sessionsApi.deleteAnalysisResult('r1');
    await sessionsApi.deleteAllSessionResults('S');
    await sessionsApi.addAnnotation('S', 'f/1', 'Brake at the 100 board');
    expect(world.service.log.map((e) => [`${e.method} ${e.path}`, e.body])).toEqual([
      ['GET /analysis/session/S', null],
      ['DELETE /analysis/results/r1', null],
      ['DELETE /analysis/sessions/S/results', null],
      ['POST /telemetry/sessions/S/findings/f%2F1/annotations', { text: 'Brake at the 100 board' }],
    ]);
  });
});
