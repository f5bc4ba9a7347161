// The dual video panel's state and actions: both sides' sources, the lap, sector and sub-sector
// selection with the seeks it makes, and the sync offset; playback is the video pair's.
import { useState } from 'react';
import type { AviTimes, LapRecord, SectorHierarchy } from '../../api/sessionTypes';
import type { BenchmarkLap } from '../benchmarkLaps';
import { isGenericSubSector } from '../format';
import { useVideoPair } from './useVideoPair';
import { useVideoSide } from './useVideoSide';
import type { DryRun } from './VideoDebugBlock';
import { lapSeek, sectorSeek, subSectorSeek, type SeekSide } from './videoSeeks';

export interface DualVideoInputs {
  vboFileName?: string;
  vboDir?: string;
  laps: LapRecord[];
  benchmarkLap?: BenchmarkLap | null;
  benchmarkLaps: LapRecord[];
  benchmarkVboFileName?: string;
  benchmarkVboDir?: string;
  sessionAviTimes?: AviTimes;
  benchmarkAviTimes?: AviTimes;
  sectorHierarchy?: SectorHierarchy;
}

export interface SubSectorButton {
  sector: string;
  name: string;
}

const LOG = '[DualVideoPanel]';
const NO_HIERARCHY: SectorHierarchy = {};

const roundTenth = (value: number) => Math.round(value * 10) / 10;

export function useDualVideo({
  vboFileName,
  vboDir,
  laps,
  benchmarkLap,
  benchmarkLaps,
  benchmarkVboFileName,
  benchmarkVboDir,
  sessionAviTimes,
  benchmarkAviTimes,
  sectorHierarchy = NO_HIERARCHY,
}: DualVideoInputs) {
  const dual = !!benchmarkLap;
  const session = useVideoSide(vboFileName, vboDir);
  const benchmark = useVideoSide(benchmarkVboFileName, benchmarkVboDir || vboDir);
  const pair = useVideoPair(session, benchmark);
  const { seekBoth, currentTime } = pair;
  // Null until the default lap has been applied; the user's choice then replaces it.
  const [lapChoice, setLapChoice] = useState<{ lap: number | undefined } | null>(null);
  const [selectedSector, setSelectedSector] = useState<number | undefined>();
  const [selectedSubSector, setSelectedSubSector] = useState<string | undefined>();
  const [syncOffset, setSyncOffset] = useState(0);

  if (lapChoice === null && laps.length > 0)
    setLapChoice({ lap: laps.find((l) => l.is_best)?.lap_number });
  const selectedLap = lapChoice?.lap;

  const sectorNames = laps.find((l) => (l.sector_names?.length ?? 0) > 0)?.sector_names ?? [];
  const subSectorButtons: SubSectorButton[] = Object.entries(sectorHierarchy).flatMap(
    ([sector, names]) =>
      names.filter((name) => !isGenericSubSector(name)).map((name) => ({ sector, name })),
  );
  const sessionSide: SeekSide = { aviTimes: sessionAviTimes, laps, offset: syncOffset };
  const benchmarkSide: SeekSide = {
    aviTimes: benchmarkAviTimes,
    laps: benchmarkLaps,
    offset: syncOffset,
  };
  const names = { sectorNames, sectorHierarchy };
  const benchmarkSource = !!benchmark.src;
  const benchmarkLapNumber = benchmarkLap?.lap_number;

  const lapClick = (lap: number) => {
    setLapChoice({ lap });
    setSelectedSector(undefined);
    const sessionSeek = lapSeek(sessionSide, lap);
    const benchmarkSeek =
      benchmarkLapNumber !== undefined ? lapSeek(benchmarkSide, benchmarkLapNumber) : null;
    console.log(`${LOG} handleLapClick`, {
      clickedLap: lap,
      sessionSeek,
      benchmarkLapNumber,
      benchmarkSeek,
      hasSessionAviTimes: !!sessionAviTimes,
      hasBenchmarkAviTimes: !!benchmarkAviTimes,
      benchmarkAviTimesKeys: benchmarkAviTimes ? Object.keys(benchmarkAviTimes.lapStart) : 'N/A',
      benchmarkAviTimesValues: benchmarkAviTimes ? benchmarkAviTimes.lapStart : 'N/A',
      benchmarkSrc: benchmark.src,
    });
    if (sessionSeek === null && benchmarkSeek === null) return;
    seekBoth(sessionSeek ?? currentTime, benchmarkSource ? benchmarkSeek : null);
  };

  const allLaps = () => {
    setLapChoice({ lap: undefined });
    setSelectedSector(undefined);
    seekBoth(0, benchmarkSource ? 0 : null);
  };

  const allSectors = () => {
    setSelectedSector(undefined);
    setSelectedSubSector(undefined);
    if (selectedLap === undefined) return;
    const sessionSeek = lapSeek(sessionSide, selectedLap);
    if (sessionSeek === null) return;
    const benchmarkSeek =
      benchmarkSource && benchmarkLapNumber !== undefined
        ? lapSeek(benchmarkSide, benchmarkLapNumber)
        : null;
    seekBoth(sessionSeek, benchmarkSeek);
  };

  const lapForSectors = () => selectedLap ?? laps[0]?.lap_number;

  const sectorClick = (index: number) => {
    setSelectedSector(index);
    setSelectedSubSector(undefined);
    const lap = lapForSectors();
    if (lap === undefined) return;
    const sessionSeek = sectorSeek(sessionSide, lap, index);
    const benchmarkSeekTime =
      benchmarkSource && benchmarkLapNumber !== undefined
        ? sectorSeek(benchmarkSide, benchmarkLapNumber, index)
        : null;
    console.log(`${LOG} handleSectorClick`, {
      sectorIdx: index,
      lapNumber: lap,
      sessionSeek,
      benchmarkLapNumber,
      benchmarkSeekTime,
      hasBenchmarkAviTimes: !!benchmarkAviTimes,
      refSectorKeys: benchmarkAviTimes ? Object.keys(benchmarkAviTimes.sectorStart) : 'N/A',
    });
    if (sessionSeek === null && benchmarkSeekTime === null) return;
    seekBoth(sessionSeek ?? currentTime, benchmarkSeekTime);
  };

  const subSectorClick = (name: string, sector: string) => {
    const index = sectorNames.indexOf(sector);
    if (index < 0) return;
    setSelectedSector(index);
    setSelectedSubSector(name);
    const lap = lapForSectors();
    if (lap === undefined) return;
    const sessionSeek = subSectorSeek(sessionSide, names, lap, name, index);
    const benchmarkSeekTime =
      benchmarkSource && benchmarkLapNumber !== undefined
        ? subSectorSeek(benchmarkSide, names, benchmarkLapNumber, name, index)
        : null;
    console.log(`${LOG} handleSubSectorClick`, {
      subSectorName: name,
      parentSectorIdx: index,
      lapNumber: lap,
      sessionSeek,
      benchmarkLapNumber,
      benchmarkSeekTime,
    });
    if (sessionSeek === null && benchmarkSeekTime === null) return;
    seekBoth(sessionSeek ?? currentTime, benchmarkSeekTime);
  };

  const dryRun: DryRun = {
    sessionLap: selectedLap === undefined ? null : lapSeek(sessionSide, selectedLap),
    benchmarkLap:
      benchmarkLapNumber === undefined ? null : lapSeek(benchmarkSide, benchmarkLapNumber),
    sessionSector:
      selectedLap === undefined || selectedSector === undefined
        ? null
        : sectorSeek(sessionSide, selectedLap, selectedSector),
    benchmarkSector:
      benchmarkLapNumber === undefined || selectedSector === undefined
        ? null
        : sectorSeek(benchmarkSide, benchmarkLapNumber, selectedSector),
    sessionSubSector:
      selectedLap === undefined || selectedSector === undefined || selectedSubSector === undefined
        ? null
        : subSectorSeek(sessionSide, names, selectedLap, selectedSubSector, selectedSector),
  };

  return {
    dual,
    session,
    benchmark,
    pair,
    selection: { lap: selectedLap, sector: selectedSector, subSector: selectedSubSector },
    sectorNames,
    subSectorButtons,
    syncOffset,
    dryRun,
    lapClick,
    allLaps,
    allSectors,
    sectorClick,
    subSectorClick,
    allSubSectors: () => setSelectedSubSector(undefined),
    /** The seek bar: both videos to the same time. */
    seekTo: (value: number) => seekBoth(value, value),
    shiftOffset: (step: number) => setSyncOffset((o) => roundTenth(o + step)),
    setOffset: setSyncOffset,
  };
}

export type DualVideo = ReturnType<typeof useDualVideo>;
