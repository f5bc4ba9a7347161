// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import L from 'leaflet';
import { TrackMap } from './TrackMap';
import { cornerLabelIcon, escapeHtml } from './markerIcons';

afterEach(cleanup);

describe('TrackMap', () => {
  it.each([
    ['no paths', []],
    ['paths without points', [{ lap_number: 1, points: [] }]],
  ])('shows the empty state for %s', (_what, paths) => {
    const { container } = render(<TrackMap paths={paths} />);
    expect(container.querySelector('.empty-state')?.textContent).toBe(
      'No track path data available for this session.',
    );
    expect(container.querySelector('.leaflet-container')).toBeNull();
  });

  it('draws its lines once while their paths stay the same, and again when they change', () => {
    const lap = (n: number) => ({
      lap_number: n,
      points: Array.from({ length: 2000 }, (_, i) => ({
        lat: Math.sin(i / 300),
        lng: i / 100,
        speed: 40,
        distance: i,
      })),
    });
    const paths = [lap(1), lap(2)];
    const setLatLngs = vi.spyOn(L.Polyline.prototype, 'setLatLngs');
    const view = render(<TrackMap paths={paths} />);
    const drawn = setLatLngs.mock.calls.length;
    for (let i = 0; i < 3; i++) view.rerender(<TrackMap paths={paths} />);
    expect(setLatLngs.mock.calls.length).toBe(drawn);
    view.rerender(<TrackMap paths={[lap(1), lap(2)]} />);
    expect(setLatLngs.mock.calls.length).toBe(drawn + 2);
    setLatLngs.mockRestore();
  });

  it('adds the pulse keyframes once', () => {
    expect(document.querySelectorAll('#trackmap-pulse-keyframes')).toHaveLength(1);
    expect(document.getElementById('trackmap-pulse-keyframes')?.textContent).toContain(
      '@keyframes trackmap-pulse',
    );
  });

  it('corner labels carry service text escaped, never as markup', () => {
    expect(escapeHtml(`<img src=x onerror="a('b')">&`)).toBe(
      '&lt;img src=x onerror=&quot;a(&#39;b&#39;)&quot;&gt;&amp;',
    );
    const html = String(cornerLabelIcon('<b>T1</b>').options.html);
    const holder = document.createElement('div');
    holder.innerHTML = html;
    expect(holder.textContent).toBe('<b>T1</b>');
    expect(holder.querySelector('b')).toBeNull();
  });
});
