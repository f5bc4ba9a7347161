// A finding's session and benchmark clips, side by side, played together with one set of
// controls; the first clip to reach its end stops both.
import clsx from 'clsx';
import type { VideoReference } from '../../api/analysisTypes';
import { ClipControls } from './ClipControls';
import { ClipPane } from './ClipPane';
import type { VideoFileMap } from './clipPairs';
import { useClipComparison } from './useClipComparison';

interface Props {
  driverRefs: VideoReference[];
  benchmarkRefs: VideoReference[];
  videoFileMap?: VideoFileMap;
  onMapVideoFile?: (key: string) => void;
}

export function FindingVideoComparison({
  driverRefs,
  benchmarkRefs,
  videoFileMap,
  onMapVideoFile,
}: Props) {
  const comparison = useClipComparison(driverRefs, benchmarkRefs, videoFileMap);
  const { pairCount, pairIndex, clips } = comparison;
  if (pairCount === 0) return null;

  return (
    <div className="finding-video-comparison">
      {pairCount > 1 && (
        <>
          <div className="section-label">Video Clips</div>
          <div className="clip-pair-selector">
            {Array.from({ length: pairCount }, (_, i) => (
              <button
                key={i}
                type="button"
                className={clsx('btn btn-sm', i === pairIndex ? 'btn-primary' : 'btn-secondary')}
                onClick={() => comparison.choosePair(i)}
              >
                Clip {i + 1}
              </button>
            ))}
          </div>
        </>
      )}
      <div className={clsx('finding-video-grid', clips.length === 2 ? 'dual' : 'single')}>
        {clips.map(([side, clip, src]) => (
          <ClipPane
            key={side}
            side={side}
            clip={clip}
            src={src}
            comparison={comparison}
            onMapVideoFile={onMapVideoFile}
          />
        ))}
      </div>
      {clips.some(([, , src]) => src) && <ClipControls comparison={comparison} />}
    </div>
  );
}
