// @vitest-environment jsdom
import { renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { TelemetrySession } from '../../api/sessionTypes';
import { useSessionSelections } from './useSessionSelections';

const record = (channels: string[]) => ({ id: 's1', channels }) as TelemetrySession;

describe('useSessionSelections', () => {
  // A new default list on every render restarts the channel queries' debounce, whose end renders
  // again: the page would render every 400 ms for as long as it is open.
  it('keeps one default channel list while the record keeps its channels', () => {
    const first = record(['rpm', 'speed', 'throttle_pct']);
    const { result, rerender } = renderHook(({ session }) => useSessionSelections(session, 1), {
      initialProps: { session: first },
    });
    const chosen = result.current.selectedChannels;
    expect(chosen.length).toBeGreaterThan(0);
    rerender({ session: first });
    rerender({ session: { ...first } });
    expect(result.current.selectedChannels).toBe(chosen);
    rerender({ session: record(['speed']) });
    expect(result.current.selectedChannels).not.toBe(chosen);
  });
});
