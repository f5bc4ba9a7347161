// The session's on-board video and, with a benchmark lap chosen, the benchmark's beside it:
// lap, sector and sub-sector buttons seek both, one set of controls plays both.
import clsx from 'clsx';
import type { RefObject } from 'react';
import { useAuthStore } from '../../client/authStore';
import { PlaybackControls } from './PlaybackControls';
import { SeekSelectors } from './SeekSelectors';
import { useDualVideo, type DualVideoInputs } from './useDualVideo';
import { VideoDebugBlock } from './VideoDebugBlock';
import { VideoSideView } from './VideoSideView';

export type DualVideoPanelProps = DualVideoInputs;

/** A side's hidden file input, for a hand choice outside the desktop shell. */
function HiddenFileInput({
  inputRef,
  onFile,
}: {
  inputRef: RefObject<HTMLInputElement | null>;
  onFile(file: File): void;
}) {
  return (
    <input
      ref={inputRef}
      type="file"
      accept="video/*"
      style={{ display: 'none' }}
      onChange={(e) => {
        const file = e.currentTarget.files?.[0];
        if (file) onFile(file);
        e.currentTarget.value = '';
      }}
    />
  );
}

export function DualVideoPanel(props: DualVideoPanelProps) {
  const isAdmin = useAuthStore((s) => !!(s.user as { is_admin?: boolean } | null)?.is_admin);
  const panel = useDualVideo(props);
  const { session, benchmark, dual, pair } = panel;
  const { laps, benchmarkLap } = props;

  return (
    <div className="dual-video-panel">
      <HiddenFileInput inputRef={session.fileInput} onFile={session.chooseFile} />
      <HiddenFileInput inputRef={benchmark.fileInput} onFile={benchmark.chooseFile} />
      {laps.length > 0 && <SeekSelectors laps={laps} panel={panel} />}
      <div className={clsx('video-panels', dual ? 'dual' : 'single')}>
        <VideoSideView
          side={session}
          videoRef={pair.attachSession}
          label={
            <>
              <strong>Session</strong>
              {session.shownName && <span className="text-muted"> — {session.shownName}</span>}
            </>
          }
          emptyTitle="Click to open session video"
          emptyWithoutName="Click to open a video file"
          onTogglePlay={pair.togglePlay}
          onEnded={pair.stopped}
          onTimeUpdate={pair.timeUpdate}
          onLoadedMetadata={pair.sessionLoaded}
        />
        {benchmarkLap && (
          <VideoSideView
            side={benchmark}
            videoRef={pair.attachBenchmark}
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
            onTogglePlay={pair.togglePlay}
            onEnded={pair.stopped}
            onLoadedMetadata={pair.benchmarkLoaded}
          />
        )}
      </div>
      {session.src && <PlaybackControls panel={panel} />}
      {isAdmin && (
        <VideoDebugBlock
          dual={dual}
          session={session}
          benchmark={benchmark}
          sessionVideo={pair.elements.session}
          benchmarkVideo={pair.elements.benchmark}
          playing={pair.playing}
          rate={pair.rate}
          currentTime={pair.currentTime}
          duration={pair.duration}
          offset={panel.syncOffset}
          selectedLap={panel.selection.lap}
          selectedSector={panel.selection.sector}
          selectedSubSector={panel.selection.subSector}
          laps={laps}
          benchmarkLaps={props.benchmarkLaps}
          sessionAviTimes={props.sessionAviTimes}
          benchmarkAviTimes={props.benchmarkAviTimes}
          benchmarkLap={benchmarkLap}
          dryRun={panel.dryRun}
          lastSeek={pair.lastSeek}
        />
      )}
    </div>
  );
}
