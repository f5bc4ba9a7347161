// The session page's video folders: the session's own, read once from storage when the page is
// created, and this visit's choice for the benchmark's videos.
import { useState } from 'react';
import { pickFolder, readVboDir, storeVboDir } from './vboFolders';

export interface VideoFolders {
  sessionFolder: string | undefined;
  /** This visit's choice, else the folder stored for the benchmark's session. */
  effectiveBenchmarkFolder: string | undefined;
  chooseSessionFolder: () => Promise<void>;
  chooseBenchmarkFolder: () => Promise<void>;
}

export function useVideoFolders(
  sessionId: string,
  benchmarkSessionId: string | undefined,
  storedBenchmarkFolder: string | undefined,
): VideoFolders {
  const [sessionFolder, setSessionFolder] = useState(() => readVboDir(sessionId));
  const [benchmarkOverride, setBenchmarkOverride] = useState<string | undefined>();

  const chooseSessionFolder = async () => {
    try {
      const folder = await pickFolder();
      if (!folder) return;
      setSessionFolder(folder);
      storeVboDir(sessionId, folder);
    } catch (error) {
      console.error('Failed to select VBO directory:', error);
    }
  };
  const chooseBenchmarkFolder = async () => {
    try {
      const folder = await pickFolder();
      if (!folder) return;
      setBenchmarkOverride(folder);
      // the benchmark's session keeps its own folder under its own key
      if (benchmarkSessionId) storeVboDir(benchmarkSessionId, folder);
    } catch (error) {
      console.error('Failed to select benchmark VBO directory:', error);
    }
  };
  return {
    sessionFolder,
    effectiveBenchmarkFolder: benchmarkOverride ?? storedBenchmarkFolder,
    chooseSessionFolder,
    chooseBenchmarkFolder,
  };
}
