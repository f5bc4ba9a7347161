import { describe, expect, it } from 'vitest';
import { joinTarget, relationAfterSeek } from './videoJoin';

const at = (currentTime: number, readyState = 4) => ({ currentTime, readyState });

describe('a video joining the pair', () => {
  it.each([
    ['both sought: the targets set the relation', 10, 105, 98, at(3), 7],
    ['only the session sought: against where the benchmark stands', 10, 40, null, at(12.5), 27.5],
    ['only the session sought, the benchmark not loaded: unchanged', 10, 40, null, at(0, 0), 10],
    ['only the session sought, no benchmark video: unchanged', 10, 40, null, null, 10],
    ['no session video sought: unchanged', 10, null, 5, at(5), 10],
  ] as const)('%s', (_, previous, sessionTarget, benchmarkTarget, benchmark, relation) => {
    expect(relationAfterSeek(previous, sessionTarget, benchmarkTarget, benchmark)).toBe(relation);
  });

  it.each([
    // The case: a 12 s session video attached beside a benchmark at 21.4 s, the pair
    // played from the same time: it goes to its end, as close as it can be.
    ['session', at(21.4), 0, 12, 12],
    ['session', at(21.4), 0, 30, 21.4],
    ['session', at(20), 5, 60, 25],
    ['benchmark', at(25), 5, 60, 20],
    ['benchmark', at(2), 5, 60, 0],
    ['benchmark', at(8), 0, NaN, 8],
  ] as const)(
    '%s beside a partner at %o, relation %d, length %d: %d',
    (label, partner, relation, duration, target) => {
      expect(joinTarget(label, partner, relation, duration)).toBeCloseTo(target, 9);
    },
  );

  it('stays where it loaded without a partner that has loaded its file', () => {
    expect(joinTarget('session', null, 3, 60)).toBeNull();
    expect(joinTarget('benchmark', at(9, 0), 3, 60)).toBeNull();
  });
});
