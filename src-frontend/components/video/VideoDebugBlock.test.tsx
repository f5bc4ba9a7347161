// @vitest-environment jsdom
import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { VideoSide } from './useVideoSide';
import { VideoDebugBlock } from './VideoDebugBlock';

const side = { status: 'loading...', src: 'http://127.0.0.1:1/x' } as VideoSide;

/** An element whose length and seekable ranges count how often they are asked. */
function element(readyState: number) {
  const asked = { duration: 0, seekable: 0 };
  const video = {
    readyState,
    networkState: 2,
    get duration() {
      asked.duration++;
      return 8;
    },
    get seekable() {
      asked.seekable++;
      return { length: 1, start: () => 0, end: () => 8 };
    },
  };
  return { video: video as unknown as HTMLVideoElement, asked };
}

function show(video: HTMLVideoElement) {
  return render(
    <VideoDebugBlock
      dual={false}
      session={side}
      benchmark={{ ...side, src: undefined }}
      sessionVideo={video}
      benchmarkVideo={null}
      playing={false}
      rate={1}
      currentTime={0}
      duration={0}
      offset={0}
      selectedLap={undefined}
      selectedSector={undefined}
      selectedSubSector={undefined}
      laps={[]}
      benchmarkLaps={[]}
      sessionAviTimes={undefined}
      benchmarkAviTimes={undefined}
      benchmarkLap={null}
      dryRun={{
        sessionLap: null,
        benchmarkLap: null,
        sessionSector: null,
        benchmarkSector: null,
        sessionSubSector: null,
      }}
      lastSeek={null}
    />,
  ).container.textContent!;
}

describe('video diagnostic block', () => {
  it('asks an element for its length and seekable ranges only once it has its metadata', () => {
    const loading = element(0);
    expect(show(loading.video)).toContain('nw=2 rs=0 | src=set | duration=?s | seekable=?');
    expect(loading.asked).toEqual({ duration: 0, seekable: 0 });
    const loaded = element(1);
    expect(show(loaded.video)).toContain('duration=8.0s | seekable=0.0-8.0');
  });
});
