// Administrators' view of what the video panel is working from: both elements' states, the
// video time tables, what the current selection would seek to and how the last seek landed.
import type { ReactNode } from 'react';
import type { AviTimes, LapRecord } from '../../api/sessionTypes';
import type { BenchmarkLap } from '../benchmarkLaps';
import { formatVideoTime } from '../format';
import { describeSeekableRanges, type SeekRecord } from './seekVideo';
import type { VideoSide } from './useVideoSide';
import { seekingAvailable } from './videoSeeks';

const RED = '#f66';
const GREEN = '#6f6';
const YELLOW = '#ff9';

export interface DryRun {
  sessionLap: number | null;
  benchmarkLap: number | null;
  sessionSector: number | null;
  benchmarkSector: number | null;
  sessionSubSector: number | null;
}

interface Props {
  dual: boolean;
  session: VideoSide;
  benchmark: VideoSide;
  sessionVideo: HTMLVideoElement | null;
  benchmarkVideo: HTMLVideoElement | null;
  playing: boolean;
  rate: number;
  currentTime: number;
  duration: number;
  offset: number;
  selectedLap: number | undefined;
  selectedSector: number | undefined;
  selectedSubSector: string | undefined;
  laps: LapRecord[];
  benchmarkLaps: LapRecord[];
  sessionAviTimes: AviTimes | undefined;
  benchmarkAviTimes: AviTimes | undefined;
  benchmarkLap: BenchmarkLap | null | undefined;
  dryRun: DryRun;
  lastSeek: SeekRecord | null;
}

const b = (text: string) => <b>{text}</b>;
const colored = (color: string, text: ReactNode) => <span style={{ color }}>{text}</span>;
const secs = (value: number) => `${value.toFixed(2)}s`;
const seekValue = (value: number | null) => (value === null ? colored(RED, 'null') : secs(value));
const count = (table: Record<string, unknown> | undefined) => Object.keys(table ?? {}).length;
const asSeconds = (table: Record<string, number>) =>
  JSON.stringify(Object.fromEntries(Object.entries(table).map(([k, v]) => [k, secs(v)])));

function elementLine(label: string, side: VideoSide, video: HTMLVideoElement | null) {
  // WebKitGTK keeps a length of 0 and nothing seekable for good when either is asked before the
  // element has its metadata: ask only once it has.
  const known = video && video.readyState >= 1 ? video : null;
  const duration = known && Number.isFinite(known.duration) ? known.duration.toFixed(1) : '?';
  return (
    <div>
      {b(label)} {side.status} | nw={video?.networkState ?? '?'} rs={video?.readyState ?? '?'} |
      src={side.src ? 'set' : 'none'} | duration={duration}s | seekable=
      {known ? describeSeekableRanges(known) : '?'}
    </div>
  );
}

function timesLines(
  label: string,
  missing: string,
  times: AviTimes | undefined,
  laps: LapRecord[],
) {
  const available = seekingAvailable(times);
  return (
    <>
      <div style={{ marginTop: 4 }}>
        {b(label)}{' '}
        {available
          ? `✅ ${count(times.lapStart)} laps, ${count(times.sectorStart)} sectors, ${count(times.subSectorStart)} sub-sectors`
          : colored(RED, missing)}
      </div>
      {available && (
        <div style={{ paddingLeft: 8 }}>
          <div>lapStart keys: [{Object.keys(times.lapStart).join(', ')}]</div>
          <div>
            {laps.map((lap) => {
              const start = (times.lapStart as Record<number, number | undefined>)[lap.lap_number];
              return (
                <span key={lap.lap_number} style={{ marginRight: 8 }}>
                  L{lap.lap_number}={start === undefined ? colored(RED, 'MISSING') : secs(start)}
                </span>
              );
            })}
          </div>
          {count(times.sectorStart) > 0 && <div>sectorStart: {asSeconds(times.sectorStart)}</div>}
          {count(times.subSectorStart) > 0 && (
            <div>subSectorStart: {asSeconds(times.subSectorStart)}</div>
          )}
        </div>
      )}
    </>
  );
}

function sourceLine(label: string, src: string) {
  const kind = src.startsWith('http://127.0.0.1')
    ? colored(GREEN, '✅ HTTP server')
    : src.startsWith('asset:')
      ? colored(RED, '⚠ asset:// (seeking may fail for non-faststart MP4)')
      : colored(YELLOW, 'other');
  return (
    <div>
      {b(label)} {kind} {src.slice(0, 100)}
      {src.length > 100 ? '…' : ''}
    </div>
  );
}

export function VideoDebugBlock(p: Props) {
  const offset =
    p.offset === 0 ? '0s' : colored(YELLOW, `${p.offset > 0 ? '+' : ''}${p.offset.toFixed(1)}s`);
  const lap = p.selectedLap;
  const benchLap = p.benchmarkLap?.lap_number;
  const seek = p.lastSeek;
  const seekColor = seek?.result === 'ok' ? GREEN : seek?.result === 'failed' ? RED : YELLOW;
  return (
    <div
      className="admin-debug-panel video-debug"
      style={{
        marginTop: 8,
        padding: 8,
        background: '#1a1a2e',
        borderRadius: 4,
        fontSize: 11,
        fontFamily: 'monospace',
        color: '#aaa',
        wordBreak: 'break-all',
      }}
    >
      <div>🔧 Debug (Video)</div>
      {elementLine('Session video:', p.session, p.sessionVideo)}
      {p.dual && elementLine('Benchmark video:', p.benchmark, p.benchmarkVideo)}
      <div>
        {b('Playing:')} {String(p.playing)} | {b('Rate:')} {p.rate}x | {b('Time:')}{' '}
        {formatVideoTime(p.currentTime)} / {formatVideoTime(p.duration)} | {b('Offset:')} {offset}
      </div>
      <div>
        {b('Selected:')} lap={lap ?? 'all'} sector={p.selectedSector ?? 'all'} subSector=
        {p.selectedSubSector ?? 'all'}
      </div>
      {timesLines(
        'Session AVI times:',
        '⚠ NO AVI TIMES — lap/sector seeking disabled',
        p.sessionAviTimes,
        p.laps,
      )}
      {p.dual && (
        <>
          {timesLines(
            'Benchmark AVI times:',
            '⚠ NO AVI TIMES — benchmark seeking disabled',
            p.benchmarkAviTimes,
            p.benchmarkLaps,
          )}
          <div>
            {b('Benchmark lap:')} {benchLap} | {b('Benchmark session:')}{' '}
            {p.benchmarkLap?.session_name} | {b('Benchmark session_id:')}{' '}
            {p.benchmarkLap?.session_id}
          </div>
        </>
      )}
      <div style={{ marginTop: 4 }}>{b('Seek dry-run (current selection):')}</div>
      <div style={{ paddingLeft: 8 }}>
        {lap === undefined ? (
          colored('#888', 'Select a lap to see seek dry-run')
        ) : (
          <>
            <div>
              getSessionLapSeek({lap}) = {seekValue(p.dryRun.sessionLap)}
            </div>
            {p.dual && (
              <div>
                getBenchmarkLapSeek({benchLap}) = {seekValue(p.dryRun.benchmarkLap)}
              </div>
            )}
            {p.selectedSector !== undefined && (
              <>
                <div>
                  getSessionSectorSeek({lap}, {p.selectedSector}) ={' '}
                  {seekValue(p.dryRun.sessionSector)}
                </div>
                {p.dual && (
                  <div>
                    getBenchmarkSectorSeek({benchLap}, {p.selectedSector}) ={' '}
                    {seekValue(p.dryRun.benchmarkSector)}
                  </div>
                )}
              </>
            )}
            {p.selectedSubSector !== undefined && (
              <div>
                getSessionSubSectorSeek({lap}, “{p.selectedSubSector}”, {p.selectedSector}) ={' '}
                {seekValue(p.dryRun.sessionSubSector)}
              </div>
            )}
          </>
        )}
      </div>
      {seek && (
        <div style={{ marginTop: 4 }}>
          {b('Last seek:')}{' '}
          {colored(
            seekColor,
            `${seek.label} → ${seek.target.toFixed(2)}s = ${seek.result.toUpperCase()}` +
              (seek.actual !== undefined ? ` (actual: ${seek.actual.toFixed(2)}s)` : '') +
              ` | seekable: ${seek.seekableRanges} | rs=${seek.readyState}`,
          )}
        </div>
      )}
      {p.session.src && sourceLine('Session src:', p.session.src)}
      {p.benchmark.src && sourceLine('Ref src:', p.benchmark.src)}
      <div style={{ marginTop: 4, color: YELLOW }}>
        {b('Note:')} Seeking requires the HTTP video server (src shows 127.0.0.1). If src shows
        “asset://”, seeking will likely fail for VBOX MP4 files. Check console for
        “[getTimingAviTimes]” logs showing API response structure per scope.
      </div>
    </div>
  );
}
