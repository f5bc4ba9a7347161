// @vitest-environment jsdom
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AnalysisResult } from '../../api/analysisTypes';
import { useTabFocus } from './useTabFocus';

const ANALYSIS = {
  id: 'r1',
  findings: [{ id: 'f1', affected_laps: [4, 2], lap_reference: 3 }],
} as unknown as AnalysisResult;

function setup() {
  const actions = { chooseLap: vi.fn(), clearSectors: vi.fn() };
  const view = renderHook(() => useTabFocus(actions));
  return { actions, view };
}

afterEach(cleanup);

describe('tab focus', () => {
  it('show-on-map opens the map on the finding, its lap chosen and the sectors cleared', () => {
    const { actions, view } = setup();
    expect(view.result.current.tab).toBe('benchmark');
    act(() => view.result.current.showOnMap('f1', ANALYSIS));
    expect(view.result.current).toMatchObject({ tab: 'map', selectedFinding: 'f1' });
    expect(actions.chooseLap).toHaveBeenCalledWith(4);
    expect(actions.clearSectors).toHaveBeenCalledOnce();
  });

  it('a finding outside the analysis still opens the map, with no lap change', () => {
    const { actions, view } = setup();
    act(() => view.result.current.showOnMap('f9', ANALYSIS));
    expect(view.result.current).toMatchObject({ tab: 'map', selectedFinding: 'f9' });
    expect(actions.chooseLap).not.toHaveBeenCalled();
    expect(actions.clearSectors).toHaveBeenCalledOnce();
  });

  it('leaving the map drops the finding; coming back shows none', () => {
    const { view } = setup();
    act(() => view.result.current.showOnMap('f1', ANALYSIS));
    act(() => view.result.current.selectTab('map'));
    expect(view.result.current.selectedFinding).toBe('f1');
    act(() => view.result.current.selectTab('findings'));
    expect(view.result.current.selectedFinding).toBeNull();
    act(() => view.result.current.selectTab('map'));
    expect(view.result.current).toMatchObject({ tab: 'map', selectedFinding: null });
  });
});
