// What the Analysis tab keeps while the session page is open: it outlives switching tabs, so
// a run being awaited keeps the start button disabled wherever the user went meanwhile.
import { useState } from 'react';
import type { AnalysisOptions } from '../../api/analysisTypes';
import type { VideoFileMap } from '../../components/findings/clipPairs';

export interface AnalysisTabState {
  selectedRunKey: string | null;
  setSelectedRunKey(key: string | null): void;
  options: AnalysisOptions;
  setOptions(options: AnalysisOptions): void;
  optionsShown: boolean;
  setOptionsShown(shown: boolean): void;
  analysing: boolean;
  setAnalysing(analysing: boolean): void;
  videoFileMap: VideoFileMap;
  setVideoFileMap(update: (map: VideoFileMap) => VideoFileMap): void;
}

export function useAnalysisTabState(): AnalysisTabState {
  const [selectedRunKey, setSelectedRunKey] = useState<string | null>(null);
  const [options, setOptions] = useState<AnalysisOptions>({});
  const [optionsShown, setOptionsShown] = useState(false);
  const [analysing, setAnalysing] = useState(false);
  const [videoFileMap, setVideoFileMap] = useState<VideoFileMap>({});
  return {
    selectedRunKey,
    setSelectedRunKey,
    options,
    setOptions,
    optionsShown,
    setOptionsShown,
    analysing,
    setAnalysing,
    videoFileMap,
    setVideoFileMap,
  };
}
