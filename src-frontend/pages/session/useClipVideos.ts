// The local videos of the shown run's clips: looked up in the session's folders once the run is
// complete, or located by hand one clip at a time.
import { useEffect } from 'react';
import type { AnalysisResult } from '../../api/analysisTypes';
import { toVideoUrl } from '../../api/videoLocation';
import { inDesktopShell, pickOnePath } from '../../client/bridge';
import { VIDEO_EXTENSIONS } from '../../components/video/videoTexts';
import { mapClipVideos, mergeVideoMap } from './findingVideoMap';
import type { AnalysisTabProps } from './sessionTabProps';

export function useClipVideos(props: AnalysisTabProps, shown: AnalysisResult | undefined) {
  const { setVideoFileMap } = props;
  const sessionFolder = props.vboDir;
  const benchmarkFolder = props.benchmarkVboDir;
  const sessionFileName = props.session.vbo_file_name;
  const benchmarkFileName = props.benchmarkVboFileName;
  useEffect(() => {
    if (!inDesktopShell() || !sessionFolder || !shown) return;
    if (shown.status !== 'complete' || (shown.findings?.length ?? 0) === 0) return;
    mapClipVideos({
      analysis: shown,
      sessionFileName,
      benchmarkFileName,
      sessionFolder,
      benchmarkFolder,
    }).then(
      (computed) => setVideoFileMap((map) => mergeVideoMap(map, computed)),
      (error: unknown) => console.error('[SessionDetailPage] Video file resolution failed:', error),
    );
  }, [sessionFolder, benchmarkFolder, shown, sessionFileName, benchmarkFileName, setVideoFileMap]);

  const mapByHand = (key: string) => {
    const set = (url: string) => setVideoFileMap((map) => ({ ...map, [key]: url }));
    if (!inDesktopShell()) {
      const input = document.createElement('input');
      input.type = 'file';
      input.accept = 'video/*';
      input.onchange = () => {
        const file = input.files?.[0];
        if (file) set(URL.createObjectURL(file));
      };
      input.click();
      return;
    }
    (async () => {
      try {
        const picked = await pickOnePath({
          directory: false,
          filters: [{ name: 'Video', extensions: VIDEO_EXTENSIONS }],
        });
        if (picked) set(await toVideoUrl(picked));
      } catch (error) {
        console.error('Failed to open file dialog:', error);
      }
    })();
  };

  return { mapByHand };
}
