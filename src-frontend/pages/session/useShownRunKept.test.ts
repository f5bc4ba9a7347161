// @vitest-environment jsdom
import { renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { AnalysisResult } from '../../api/analysisTypes';
import type { TelemetrySession } from '../../api/sessionTypes';
import { useShownRunKept } from './useShownRunKept';

const RUN = { id: 'r1', findings: [{ id: 'f1' }] } as unknown as AnalysisResult;
const record = (analysis?: AnalysisResult) =>
  ({ id: 's1', analysis, has_analysis: !!analysis }) as TelemetrySession;

function setup(session: TelemetrySession, selectedRunId: string | null) {
  const patchSession = vi.fn();
  const view = renderHook(
    ({ s, id }: { s: TelemetrySession; id: string | null }) => useShownRunKept(s, id, patchSession),
    { initialProps: { s: session, id: selectedRunId } },
  );
  return { patchSession, ...view };
}

describe('useShownRunKept', () => {
  it('puts the shown run back into a record fetched again while it is selected', () => {
    const { patchSession, rerender } = setup(record(RUN), 'r1');
    expect(patchSession).not.toHaveBeenCalled();
    rerender({ s: record(), id: 'r1' });
    expect(patchSession).toHaveBeenCalledWith({ analysis: RUN, has_analysis: true });
  });

  it('leaves a record without a run when none is selected any more', () => {
    const { patchSession, rerender } = setup(record(RUN), 'r1');
    rerender({ s: record(), id: null });
    rerender({ s: record(), id: 'r2' });
    expect(patchSession).not.toHaveBeenCalled();
  });
});
