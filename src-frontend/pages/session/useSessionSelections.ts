// What the session page's tabs share and the user chooses: the lap, sector and sub-sector, the
// charted channels and axis, and the benchmark (the pending choice and the committed one).
// Until the user chooses, the lap follows the best valid lap and the benchmark the one the
// session record names; derived rather than copied so that a late reply still applies.
import { useMemo, useState } from 'react';
import type { TelemetrySession } from '../../api/sessionTypes';
import type { BenchmarkLap } from '../../components/benchmarkLaps';
import { benchmarkFromRecord, isBenchmarkDirty } from './benchmarkRefresh';
import { defaultChannels } from './defaultChannels';

export type XAxisMode = 'distance' | 'time';

export function useSessionSelections(
  sessionRecord: TelemetrySession | undefined,
  bestLap: number | undefined,
) {
  const [lapChoice, setLapChoice] = useState<{ lap: number | undefined } | null>(null);
  const [selectedSector, setSelectedSector] = useState<string | undefined>();
  const [selectedSubSector, setSelectedSubSector] = useState<string | undefined>();
  const [channelChoice, setChannelChoice] = useState<string[]>([]);
  const [xAxisMode, setXAxisMode] = useState<XAxisMode>('distance');
  const [committedChoice, setCommittedChoice] = useState<{ value: BenchmarkLap | null } | null>(
    null,
  );
  const [pendingChoice, setPendingChoice] = useState<{ value: BenchmarkLap | null } | null>(null);

  const recordBenchmark = useMemo(
    () => (sessionRecord ? benchmarkFromRecord(sessionRecord) : null),
    [sessionRecord],
  );
  const committed = committedChoice ? committedChoice.value : recordBenchmark;
  const pending = pendingChoice ? pendingChoice.value : committed;
  // One list for as long as the record's channels stay: a new one every render would restart the
  // debounce of the channel queries on every render it causes.
  const recordChannels = sessionRecord?.channels;
  const defaultChoice = useMemo(() => defaultChannels(recordChannels) ?? [], [recordChannels]);
  const selectedChannels = channelChoice.length > 0 ? channelChoice : defaultChoice;

  return {
    selectedLap: lapChoice ? lapChoice.lap : bestLap,
    selectedSector,
    selectedSubSector,
    selectedChannels,
    xAxisMode,
    committed,
    pending,
    dirty: isBenchmarkDirty(pending, committed),
    chooseLap: (lap: number | undefined) => setLapChoice({ lap }),
    chooseSector: (sector: string | undefined) => {
      setSelectedSector(sector);
      setSelectedSubSector(undefined);
    },
    chooseSubSector: (sector: string | undefined, sub: string | undefined) => {
      if (sub !== undefined) setSelectedSector(sector);
      setSelectedSubSector(sub);
    },
    clearSectors: () => {
      setSelectedSector(undefined);
      setSelectedSubSector(undefined);
    },
    chooseChannels: setChannelChoice,
    chooseXAxisMode: setXAxisMode,
    choosePending: (value: BenchmarkLap | null) => setPendingChoice({ value }),
    commit: (value: BenchmarkLap | null) => setCommittedChoice({ value }),
  };
}

export type SessionSelections = ReturnType<typeof useSessionSelections>;
