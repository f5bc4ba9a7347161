// The session's on-board video and, with a benchmark lap chosen, the benchmark's beside it:
// lap, sector and sub-sector buttons seek both, one set of controls plays both.
import clsx from 'clsx';
import { useCallback, useRef, useState } from 'react';
import type { AviTimes, LapRecord, SectorHierarchy } from '../../api/sessionTypes';
import { useAuthStore } from '../../client/authStore';
import type { BenchmarkLap } from '../benchmarkLaps';
import { formatVideoTime, isGenericSubSector } from '../format';
import { LapSelector } from '../LapSelector';
import { seekVideo, type SeekLabel, type SeekRecord } from './seekVideo';
import { useVideoSide, type VideoSide } from './useVideoSide';
import { VideoDebugBlock } from './VideoDebugBlock';
import { VideoSideView } from './VideoSideView';
import { playbackFailureText } from './videoTexts';
import { lapSeek, sectorSeek, subSectorSeek, type SeekSide } from './videoSeeks';

export interface DualVideoPanelProps {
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

const RATES = [0.25, 0.5, 1, 1.5, 2];
const LOG = '[DualVideoPanel]';
const NO_HIERARCHY: SectorHierarchy = {};

const roundTenth = (value: number) => Math.round(value * 10) / 10;
const known = (value: number | undefined): value is number =>
  typeof value === 'number' && Number.isFinite(value);

export function DualVideoPanel({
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
}: DualVideoPanelProps) {
  const isAdmin = useAuthStore((s) => !!(s.user as { is_admin?: boolean } | null)?.is_admin);
  const dual = !!benchmarkLap;
  const benchmarkFolder = benchmarkVboDir || vboDir;
  const session = useVideoSide(vboFileName, vboDir);
  const benchmark = useVideoSide(benchmarkVboFileName, benchmarkFolder);
  const sessionVideo = useRef<HTMLVideoElement | null>(null);
  const benchmarkVideo = useRef<HTMLVideoElement | null>(null);
  // The elements again as state, for the diagnostic block, which shows them as they are at
  // each redraw.
  const [elements, setElements] = useState<Record<SeekLabel, HTMLVideoElement | null>>({
    session: null,
    benchmark: null,
  });
  const attachSession = useCallback((el: HTMLVideoElement | null) => {
    sessionVideo.current = el;
    setElements((e) => ({ ...e, session: el }));
  }, []);
  const attachBenchmark = useCallback((el: HTMLVideoElement | null) => {
    benchmarkVideo.current = el;
    setElements((e) => ({ ...e, benchmark: el }));
  }, []);

  const [playing, setPlaying] = useState(false);
  const [currentTime, setCurrentTime] = useState(0);
  const [duration, setDuration] = useState(0);
  const [rate, setRate] = useState(1);
  // Null until the default lap has been applied; the user's choice then replaces it.
  const [lapChoice, setLapChoice] = useState<{ lap: number | undefined } | null>(null);
  const [selectedSector, setSelectedSector] = useState<number | undefined>();
  const [selectedSubSector, setSelectedSubSector] = useState<string | undefined>();
  const [lastSeek, setLastSeek] = useState<SeekRecord | null>(null);
  const [syncOffset, setSyncOffset] = useState(0);

  if (lapChoice === null && laps.length > 0)
    setLapChoice({ lap: laps.find((l) => l.is_best)?.lap_number });
  const selectedLap = lapChoice?.lap;

  const sectorNames = laps.find((l) => (l.sector_names?.length ?? 0) > 0)?.sector_names ?? [];
  const subSectorButtons = Object.entries(sectorHierarchy).flatMap(([sector, names]) =>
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

  const seekOne = (video: HTMLVideoElement, target: number, label: SeekLabel) =>
    seekVideo(video, target, label, setLastSeek);

  const seekBoth = (sessionTime: number, benchmarkTime: number | null) => {
    const s = sessionVideo.current;
    const bv = benchmarkVideo.current;
    console.log(`${LOG} seekBoth`, {
      sessionTime,
      benchmarkTime,
      sessionVidExists: !!s,
      benchmarkVidExists: !!bv,
      benchmarkVidDuration: bv?.duration,
      benchmarkVidReadyState: bv?.readyState,
    });
    if (s) {
      seekOne(s, sessionTime, 'session');
      setCurrentTime(sessionTime);
    }
    if (bv && benchmarkTime !== null) {
      console.log(`${LOG} seeking benchmark video to`, benchmarkTime);
      seekOne(bv, benchmarkTime, 'benchmark');
    }
  };

  const handleLapClick = (lap: number) => {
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

  const handleAllLaps = () => {
    setLapChoice({ lap: undefined });
    setSelectedSector(undefined);
    seekBoth(0, benchmarkSource ? 0 : null);
  };

  const handleAllSectors = () => {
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

  const handleSectorClick = (index: number) => {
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

  const handleSubSectorClick = (name: string, sector: string) => {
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

  const start = (video: HTMLVideoElement | null, side: VideoSide) => {
    if (!video) return;
    Promise.resolve()
      .then(() => video.play())
      .catch((error: unknown) => {
        const text = playbackFailureText(error);
        if (text) side.setError(text);
      });
  };

  const togglePlay = () => {
    const s = sessionVideo.current;
    if (!s) return;
    if (s.paused) {
      start(s, session);
      start(benchmarkVideo.current, benchmark);
      setPlaying(true);
    } else {
      s.pause();
      benchmarkVideo.current?.pause();
      setPlaying(false);
    }
  };

  const rewind = () => {
    const target = Math.max(0, currentTime - 5);
    const bv = benchmarkVideo.current;
    let benchmarkTarget: number | null = null;
    if (benchmarkSource)
      benchmarkTarget = known(bv?.currentTime) ? Math.max(0, bv.currentTime - 5) : target;
    seekBoth(target, benchmarkTarget);
  };

  const fastForward = () => {
    const target = Math.min(duration, currentTime + 30);
    const bv = benchmarkVideo.current;
    let benchmarkTarget: number | null = null;
    // Without a known length the benchmark stays where it is rather than jumping blind.
    if (benchmarkSource && bv && known(bv.duration)) {
      const from = known(bv.currentTime) ? bv.currentTime + 30 : target;
      benchmarkTarget = Math.min(bv.duration, from);
    }
    seekBoth(target, benchmarkTarget);
  };

  const changeRate = (value: number) => {
    if (sessionVideo.current) sessionVideo.current.playbackRate = value;
    if (benchmarkVideo.current) benchmarkVideo.current.playbackRate = value;
    setRate(value);
  };

  const shift = (step: number) => setSyncOffset((o) => roundTenth(o + step));
  const stopped = () => setPlaying(false);

  const dryRun = {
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

  const fileInput = (side: VideoSide) => (
    <input
      ref={side.fileInput}
      type="file"
      accept="video/*"
      style={{ display: 'none' }}
      onChange={(e) => {
        const file = e.currentTarget.files?.[0];
        if (file) side.chooseFile(file);
        e.currentTarget.value = '';
      }}
    />
  );

  return (
    <div className="dual-video-panel">
      {fileInput(session)}
      {fileInput(benchmark)}
      {laps.length > 0 && (
        <div className="filter-selectors" style={{ marginBottom: 16 }}>
          <LapSelector
            laps={laps}
            selectedLap={selectedLap}
            onAllLaps={handleAllLaps}
            onLap={handleLapClick}
          />
          {sectorNames.length > 0 && (
            <div className="sector-selector">
              <button
                type="button"
                className={clsx('lap-btn', selectedSector === undefined && 'active')}
                onClick={handleAllSectors}
              >
                All Sectors
              </button>
              {sectorNames.map((name, index) => (
                <button
                  type="button"
                  key={index}
                  className={clsx('lap-btn', selectedSector === index && 'active')}
                  onClick={() => handleSectorClick(index)}
                >
                  {name}
                </button>
              ))}
            </div>
          )}
          {subSectorButtons.length > 0 && (
            <div className="sector-selector sub-sector-selector">
              <button
                type="button"
                className={clsx('lap-btn', selectedSubSector === undefined && 'active')}
                onClick={() => setSelectedSubSector(undefined)}
              >
                All Sub-Sectors
              </button>
              {subSectorButtons.map(({ sector, name }, i) => (
                <button
                  type="button"
                  key={i}
                  className={clsx('lap-btn', selectedSubSector === name && 'active')}
                  onClick={() => handleSubSectorClick(name, sector)}
                >
                  {name}
                </button>
              ))}
            </div>
          )}
        </div>
      )}
      <div className={clsx('video-panels', dual ? 'dual' : 'single')}>
        <VideoSideView
          side={session}
          videoRef={attachSession}
          label={
            <>
              <strong>Session</strong>
              {session.shownName && <span className="text-muted"> — {session.shownName}</span>}
            </>
          }
          emptyTitle="Click to open session video"
          emptyWithoutName="Click to open a video file"
          onTogglePlay={togglePlay}
          onEnded={stopped}
          onTimeUpdate={(v) => setCurrentTime(v.currentTime)}
          onLoadedMetadata={(v) => setDuration(v.duration)}
        />
        {dual && (
          <VideoSideView
            side={benchmark}
            videoRef={attachBenchmark}
            label={
              <>
                <strong>Benchmark</strong>
                <span className="text-muted">
                  {' '}
                  — {benchmarkLap.session_name}, Lap {benchmarkLap.lap_number}
                </span>
                {benchmark.shownName && (
                  <span className="text-muted"> ({benchmark.shownName})</span>
                )}
              </>
            }
            emptyTitle="Click to open benchmark video"
            emptyWithoutName="Click to open benchmark session video"
            showFolder
            onTogglePlay={togglePlay}
            onEnded={stopped}
          />
        )}
      </div>
      {session.src && (
        <div className="video-controls" style={{ marginTop: 12 }}>
          <button type="button" className="btn btn-secondary btn-sm" onClick={togglePlay}>
            {playing ? '⏸ Pause' : '▶ Play'}
          </button>
          <button
            type="button"
            className="btn btn-secondary btn-sm"
            title="Rewind 5 seconds"
            onClick={rewind}
          >
            ⏪ 5s
          </button>
          <button
            type="button"
            className="btn btn-secondary btn-sm"
            title="Fast-forward 30 seconds"
            onClick={fastForward}
          >
            30s ⏩
          </button>
          <span className="time-display">
            {formatVideoTime(currentTime)} / {formatVideoTime(duration)}
          </span>
          <input
            type="range"
            className="seek-bar"
            min={0}
            max={known(duration) ? duration : 0}
            step={0.01}
            value={currentTime}
            onChange={(e) => {
              const value = Number(e.currentTarget.value);
              seekBoth(value, value);
            }}
          />
          <div className="rate-controls">
            {RATES.map((r) => (
              <button
                type="button"
                key={r}
                className={clsx('rate-btn', rate === r && 'active')}
                onClick={() => changeRate(r)}
              >
                {r}x
              </button>
            ))}
          </div>
          <div className="sync-offset">
            <span>Sync{'\u00a0'}offset:</span>
            <button
              type="button"
              className="rate-btn"
              title="Shift video 1 s earlier"
              onClick={() => shift(-1)}
            >
              −1
            </button>
            <button
              type="button"
              className="rate-btn"
              title="Shift video 0.1 s earlier"
              onClick={() => shift(-0.1)}
            >
              −.1
            </button>
            <input
              type="number"
              step="0.1"
              className="sync-offset-input"
              value={syncOffset}
              title="Seconds to add to all seek positions (positive = seek later, negative = earlier)"
              onChange={(e) => {
                const value = parseFloat(e.currentTarget.value);
                setSyncOffset(Number.isNaN(value) ? 0 : value);
              }}
            />
            <button
              type="button"
              className="rate-btn"
              title="Shift video 0.1 s later"
              onClick={() => shift(0.1)}
            >
              +.1
            </button>
            <button
              type="button"
              className="rate-btn"
              title="Shift video 1 s later"
              onClick={() => shift(1)}
            >
              +1
            </button>
            {syncOffset !== 0 && (
              <button
                type="button"
                className="rate-btn"
                title="Reset offset to 0"
                onClick={() => setSyncOffset(0)}
              >
                reset
              </button>
            )}
          </div>
          <button
            type="button"
            className="btn btn-secondary btn-sm"
            title="Open a different session video file"
            onClick={session.choose}
          >
            📂 Open Session Video
          </button>
          {dual && (
            <button
              type="button"
              className="btn btn-secondary btn-sm"
              title="Open a different benchmark video file"
              onClick={benchmark.choose}
            >
              📂 Open Benchmark Video
            </button>
          )}
        </div>
      )}
      {isAdmin && (
        <VideoDebugBlock
          dual={dual}
          session={session}
          benchmark={benchmark}
          sessionVideo={elements.session}
          benchmarkVideo={elements.benchmark}
          playing={playing}
          rate={rate}
          currentTime={currentTime}
          duration={duration}
          offset={syncOffset}
          selectedLap={selectedLap}
          selectedSector={selectedSector}
          selectedSubSector={selectedSubSector}
          laps={laps}
          benchmarkLaps={benchmarkLaps}
          sessionAviTimes={sessionAviTimes}
          benchmarkAviTimes={benchmarkAviTimes}
          benchmarkLap={benchmarkLap}
          dryRun={dryRun}
          lastSeek={lastSeek}
        />
      )}
    </div>
  );
}
