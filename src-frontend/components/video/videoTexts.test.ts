import { describe, expect, it } from 'vitest';
import {
  chosenFileName,
  expectedVideoName,
  loadErrorText,
  mediaErrorDetail,
  missingFileDetail,
  playbackFailureText,
} from './videoTexts';

describe('video panel texts', () => {
  it('names the expected and the chosen file', () => {
    expect(expectedVideoName('Lap.VBO')).toBe('Lap_0001.mp4');
    expect(expectedVideoName('run.xrk')).toBe('run.xrk_0001.mp4');
    expect(expectedVideoName(undefined)).toBeUndefined();
    expect(chosenFileName('C:\\Videos\\a b.mp4')).toBe('a b.mp4');
    expect(chosenFileName('/home/u/')).toBe('video');
  });

  it('a load error reads the GStreamer help on Linux, the plain text elsewhere', () => {
    const detail = mediaErrorDetail({ code: 4, message: '' });
    expect(detail).toBe('[error code=4: unknown]');
    expect(loadErrorText(detail, 'Mozilla/5.0 (X11; Linux x86_64)')).toBe(
      'Could not decode video ([error code=4: unknown]).\n' +
        'Install: sudo apt install gstreamer1.0-libav gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly',
    );
    expect(loadErrorText(detail, 'Mozilla/5.0 (Windows NT 10.0)')).toBe(
      'Could not load video: [error code=4: unknown]',
    );
  });

  it('a missing file reads the plain text on every system: no decoder would help', () => {
    const detail = mediaErrorDetail({ code: 4, message: 'MEDIA_ELEMENT_ERROR: Format error' });
    for (const agent of ['Mozilla/5.0 (X11; Linux x86_64)', 'Mozilla/5.0 (Windows NT 10.0)'])
      expect(loadErrorText(detail, agent, true)).toBe(
        'Could not load video: [error code=4: MEDIA_ELEMENT_ERROR: Format error]',
      );
  });

  it.each([
    ['/home/u/runs/Run_0001.mp4', 'Run_0001.mp4 not found in /home/u/runs'],
    ['C:\\Videos\\Lap 1_0001.mp4', 'Lap 1_0001.mp4 not found in C:\\Videos'],
    ['/Run_0001.mp4', 'Run_0001.mp4 not found in /'],
  ])('a missing file names itself and its folder: %s', (path, message) => {
    expect(
      loadErrorText(
        missingFileDetail({ code: 4, message: '' }, path),
        'Mozilla/5.0 (X11; Linux)',
        true,
      ),
    ).toBe(`Could not load video: [error code=4: ${message}]`);
  });

  it.each([
    [
      new DOMException('The play() request was interrupted by a call to pause().', 'AbortError'),
      null,
    ],
    [new DOMException('The operation was aborted.', 'AbortError'), null],
    [
      new Error('NotAllowedError: play() failed'),
      'Playback failed: NotAllowedError: play() failed',
    ],
    ['no decoder', 'Playback failed: no decoder'],
  ])('a failed start: %s', (error, text) => {
    expect(playbackFailureText(error)).toBe(text);
  });
});
