// The sessions list's state: the page, the circuit filter, and the re-process dialog with its run.
import { useState } from 'react';
import { failureText } from '../../client/failureText';
import { useProgressStore } from '../../client/progressStore';
import { useReprocess } from '../../api/reprocessing';
import { useCircuitIds, useSessionList } from '../../api/sessionListQueries';
import type { TelemetrySession } from '../../api/sessionTypes';
import { runReprocessing, type ReprocessTarget } from './ReprocessDialog';

export const PAGE_SIZE = 20;

export function useSessionsPage() {
  const [page, setPage] = useState(1);
  const [circuitFilter, setCircuitFilter] = useState('');
  const list = useSessionList({ page, limit: PAGE_SIZE, circuit_id: circuitFilter || undefined });
  const total = typeof list.data?.total === 'number' ? list.data.total : 0;
  // Every load of the list, also a reload after a re-processing, shows the loading state.
  const loading = list.isFetching;
  const circuits = useCircuitIds().data ?? [];
  const [target, setTarget] = useState<ReprocessTarget | null>(null);
  const [running, setRunning] = useState(false);
  const [successText, setSuccessText] = useState<string | null>(null);
  const [reprocessError, setReprocessError] = useState('');
  const resetProcessing = useProgressStore((s) => s.resetProcessing);
  const reprocess = useReprocess();

  const openDialog = (session: TelemetrySession) => {
    setTarget({
      sessionId: session.id,
      sessionName: session.name,
      circuitId: session.circuit_id,
      benchmarkLap: null,
      smoothingContext: 'lap_comparison',
      processSmoothing: true,
      processPosition: true,
    });
    setSuccessText(null);
    setReprocessError('');
  };

  const closeDialog = () => {
    if (target) resetProcessing(target.sessionId);
    setTarget(null);
    setSuccessText(null);
    setReprocessError('');
  };

  const run = async () => {
    if (!target) return;
    setRunning(true);
    setSuccessText(null);
    setReprocessError('');
    try {
      const outcome = await runReprocessing(target, (sessionId, options) =>
        reprocess.mutateAsync({ sessionId, options }),
      );
      setReprocessError(outcome.error);
      if (outcome.success) setSuccessText(outcome.success);
    } finally {
      setRunning(false);
    }
  };

  return {
    page,
    setPage,
    pages: Math.ceil(total / PAGE_SIZE),
    circuitFilter,
    filterCircuit: (value: string) => {
      setCircuitFilter(value);
      setPage(1);
    },
    circuits,
    sessions: Array.isArray(list.data?.sessions) ? list.data.sessions : [],
    loading,
    error:
      list.error && !loading
        ? failureText(list.error, { fallback: 'Failed to load sessions', denied: 'view sessions' })
        : '',
    reload: () => void list.refetch(),
    dialog: {
      target,
      setTarget,
      running,
      successText,
      errorText: reprocessError,
      open: openDialog,
      close: closeDialog,
      run: () => void run(),
    },
  };
}
