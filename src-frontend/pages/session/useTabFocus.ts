// The session page's active tab and the finding shown on the map, which lives only while the
// map tab is open.
import { useState } from 'react';
import type { AnalysisResult } from '../../api/analysisTypes';
import { lapOfFinding } from './findingHighlights';

export const SESSION_TABS = [
  ['benchmark', 'Benchmark Lap'],
  ['timing', 'Timing'],
  ['charts', 'Charts'],
  ['map', 'Track Map'],
  ['findings', 'Analysis'],
  ['video', 'Video'],
] as const;
export type SessionTab = (typeof SESSION_TABS)[number][0];

export interface TabFocusActions {
  /** Chooses a lap as the user would. */
  chooseLap: (lap: number) => void;
  /** Clears the sector and the sub-sector. */
  clearSectors: () => void;
}

export function useTabFocus(actions: TabFocusActions) {
  const [tab, setTab] = useState<SessionTab>('benchmark');
  const [selectedFinding, setSelectedFinding] = useState<string | null>(null);

  const selectTab = (key: SessionTab) => {
    setTab(key);
    if (key !== 'map') setSelectedFinding(null);
  };
  /** Opens the map on a finding of the shown analysis, on the lap it names where it names one. */
  const showOnMap = (findingId: string, analysis: AnalysisResult | undefined) => {
    const lap = lapOfFinding(analysis, findingId);
    if (lap !== undefined) actions.chooseLap(lap);
    actions.clearSectors();
    setSelectedFinding(findingId);
    setTab('map');
  };
  return { tab, selectedFinding, selectTab, showOnMap };
}
