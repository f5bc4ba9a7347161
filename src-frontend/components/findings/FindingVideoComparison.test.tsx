// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { FindingVideoComparison } from './FindingVideoComparison';
import { clip } from './clipPairs.test';

// jsdom has no media playback: a stand-in keeps each element's time, rate and paused state.
const media = new WeakMap<HTMLMediaElement, { time: number; paused: boolean }>();
const state = (el: HTMLMediaElement) => {
  if (!media.has(el)) media.set(el, { time: 0, paused: true });
  return media.get(el)!;
};
beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(function (
    this: HTMLMediaElement,
  ) {
    state(this).paused = false;
    return Promise.resolve();
  });
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(function (
    this: HTMLMediaElement,
  ) {
    state(this).paused = true;
  });
  vi.spyOn(HTMLMediaElement.prototype, 'paused', 'get').mockImplementation(function (
    this: HTMLMediaElement,
  ) {
    return state(this).paused;
  });
  vi.spyOn(HTMLMediaElement.prototype, 'currentTime', 'get').mockImplementation(function (
    this: HTMLMediaElement,
  ) {
    return state(this).time;
  });
  vi.spyOn(HTMLMediaElement.prototype, 'currentTime', 'set').mockImplementation(function (
    this: HTMLMediaElement,
    value: number,
  ) {
    state(this).time = value;
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const videos = () => Array.from(document.querySelectorAll('video'));
const map = { d: 'http://127.0.0.1:1/d.mp4', 'ref::b': 'http://127.0.0.1:1/b.mp4' };

function loadBoth() {
  for (const v of videos()) fireEvent.loadedMetadata(v);
}

describe('FindingVideoComparison', () => {
  it('three session clips and one benchmark clip: three pair buttons, later pairs single', () => {
    render(
      <FindingVideoComparison
        driverRefs={[clip('d'), clip('d', 1000), clip('d', 2000)]}
        benchmarkRefs={[clip('b')]}
        videoFileMap={map}
      />,
    );
    const buttons = screen.getAllByRole('button', { name: /^Clip / });
    expect(buttons.map((b) => b.textContent)).toEqual(['Clip 1', 'Clip 2', 'Clip 3']);
    expect(document.querySelector('.finding-video-grid')?.className).toContain('dual');
    fireEvent.click(buttons[1]);
    expect(document.querySelector('.finding-video-grid')?.className).toContain('single');
    expect(screen.getAllByText('Session')).toHaveLength(1);
    expect(screen.queryByText('Benchmark')).toBeNull();
    expect(buttons[1].className).toContain('btn-primary');
  });

  it('seeks each video to its clip start on load, and the first clip to end stops both', () => {
    render(
      <FindingVideoComparison
        driverRefs={[clip('d', 2000, 6000)]}
        benchmarkRefs={[clip('b', 10_000, 30_000)]}
        videoFileMap={map}
      />,
    );
    loadBoth();
    const [driver, bench] = videos();
    expect([driver.currentTime, bench.currentTime]).toEqual([2, 10]);
    fireEvent.click(screen.getByText('▶ Play'));
    expect([driver.paused, bench.paused]).toEqual([false, false]);
    screen.getByText('⏸ Pause');
    driver.currentTime = 6;
    fireEvent.timeUpdate(driver);
    expect([driver.paused, bench.paused]).toEqual([true, true]);
    screen.getByText('▶ Play');
    // Play again: the clip at its end starts over, the other goes on from where it is.
    bench.currentTime = 14;
    fireEvent.click(screen.getByText('▶ Play'));
    expect([driver.currentTime, bench.currentTime]).toEqual([2, 14]);
  });

  it('restart, jumps and rates act on both videos within their clips', () => {
    render(
      <FindingVideoComparison
        driverRefs={[clip('d', 500, 40_000)]}
        benchmarkRefs={[clip('b', 0, 20_000)]}
        videoFileMap={map}
      />,
    );
    loadBoth();
    const [driver, bench] = videos();
    driver.currentTime = 2;
    bench.currentTime = 12;
    fireEvent.click(screen.getByTitle('Rewind 5 seconds'));
    expect([driver.currentTime, bench.currentTime]).toEqual([0.5, 7]);
    fireEvent.click(screen.getByTitle('Fast-forward 30 seconds'));
    expect([driver.currentTime, bench.currentTime]).toEqual([30.5, 20]);
    fireEvent.click(screen.getByText('0.25x'));
    expect([driver.playbackRate, bench.playbackRate]).toEqual([0.25, 0.25]);
    expect(screen.getByText('0.25x').className).toContain('active');
    fireEvent.click(screen.getByText('▶ Play'));
    fireEvent.click(screen.getByText('↺ Restart'));
    expect([driver.currentTime, bench.currentTime, driver.paused]).toEqual([0.5, 0, true]);
    screen.getByText('▶ Play');
  });

  it('a clip ending at or before its start stops the pair at the first time update', () => {
    render(
      <FindingVideoComparison
        driverRefs={[clip('d', 3000, 0)]}
        benchmarkRefs={[]}
        videoFileMap={map}
      />,
    );
    loadBoth();
    fireEvent.click(screen.getByText('▶ Play'));
    fireEvent.timeUpdate(videos()[0]);
    expect(videos()[0].paused).toBe(true);
  });

  it('an unmapped clip offers locate with its key; the controls go when nothing is mapped', async () => {
    const onMap = vi.fn();
    const { rerender } = render(
      <FindingVideoComparison
        driverRefs={[clip('x', 0, 1000, { lap_number: 4, scope_id: 'T3' })]}
        benchmarkRefs={[clip('y')]}
        videoFileMap={{}}
        onMapVideoFile={onMap}
      />,
    );
    expect(document.querySelector('.finding-video-controls')).toBeNull();
    fireEvent.click(screen.getByTitle('Locate session video file: x'));
    fireEvent.click(screen.getByTitle('Locate benchmark video file: y'));
    expect(onMap.mock.calls).toEqual([['x'], ['ref::y']]);
    expect(document.querySelector('.video-ref-meta')?.textContent).toBe('0.0s – 1.0s Lap 4T3');
    await act(async () =>
      rerender(
        <FindingVideoComparison
          driverRefs={[clip('x')]}
          benchmarkRefs={[clip('y')]}
          videoFileMap={{ x: 'http://v/x.mp4' }}
          onMapVideoFile={onMap}
        />,
      ),
    );
    expect(videos().map((v) => v.getAttribute('src'))).toEqual(['http://v/x.mp4']);
    screen.getByText('📁 Open Benchmark Video');
    screen.getByText('▶ Play');
  });

  it('shows nothing without clips', () => {
    const { container } = render(<FindingVideoComparison driverRefs={[]} benchmarkRefs={[]} />);
    expect(container.innerHTML).toBe('');
  });
});
