import { describe, expect, it } from 'vitest';
import { sessionMetaText } from './SessionMeta';

const day = '2026-12-16T10:00:00Z';
const local = new Date(day).toLocaleDateString();

describe('session meta line', () => {
  it.each([
    ['all three', { track_name: 'Spa', car: 'GT4', date: day }, undefined, `Spa · GT4 · ${local}`],
    [
      'the circuit by its id',
      { track_name: '', car: 'MX-5', date: day },
      'Brands',
      `Brands · MX-5 · ${local}`,
    ],
    [
      'the record’s own track first',
      { track_name: 'Spa', car: '', date: day },
      'Brands',
      `Spa · ${local}`,
    ],
    ['neither circuit nor car', { track_name: '', car: '', date: day }, undefined, local],
    ['no readable date', { track_name: 'Spa', car: 'GT4', date: 'soon' }, undefined, 'Spa · GT4'],
  ])('%s', (_, session, circuit, text) => {
    expect(sessionMetaText(session, circuit)).toBe(text);
  });
});
