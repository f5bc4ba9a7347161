// @vitest-environment jsdom
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionsApi } from '../api/sessionsApi';
import type { LapRecord } from '../api/sessionTypes';
import { BenchmarkLapSelector } from './BenchmarkLapSelector';
import type { BenchmarkLap } from './benchmarkLaps';

const complete = (n: number, time: number): LapRecord => ({
  lap_number: n,
  lap_time: time,
  sector_names: ['S1'],
  sector_times: [time],
  is_best: false,
});

beforeEach(() => {
  vi.spyOn(sessionsApi, 'listIds').mockResolvedValue([
    { id: 'own', session_name: 'Own run' },
    { id: 'other', session_name: '', filename: 'morning_run2.VBO' },
    { id: 'bare', session_name: '', filename: 'bare.vbo' },
  ]);
  vi.spyOn(sessionsApi, 'getAllLaps').mockImplementation(async (id: string) =>
    id === 'other'
      ? [complete(1, 92000), complete(2, 90000), { ...complete(3, 80000), sector_times: [0] }]
      : [],
  );
  vi.spyOn(sessionsApi, 'getChannels').mockImplementation(async (id: string) => {
    if (id === 'bare') throw new Error('no channels');
    return ['throttle_pct', 'Logger Brake'];
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

/** A parent that holds the value, as every page does, and records each change. */
function Holder({
  changes,
  excludeSessionId,
}: {
  changes: Array<BenchmarkLap | null>;
  excludeSessionId?: string;
}) {
  const [value, setValue] = useState<BenchmarkLap | null>(null);
  const [client] = useState(() => new QueryClient());
  return (
    <QueryClientProvider client={client}>
      <BenchmarkLapSelector
        value={value}
        excludeSessionId={excludeSessionId}
        onChange={(next) => {
          changes.push(next);
          setValue(next);
        }}
      />
    </QueryClientProvider>
  );
}

const select = (id: string) => document.getElementById(id) as HTMLSelectElement;

describe('BenchmarkLapSelector', () => {
  it('a session choice sets lap 1 and no channels; lap and channel choices go out with the value', async () => {
    const changes: Array<BenchmarkLap | null> = [];
    render(<Holder changes={changes} excludeSessionId="own" />);
    await waitFor(() => expect(select('benchmark-session')).not.toBeNull());
    expect([...select('benchmark-session').options].map((o) => o.textContent)).toEqual([
      '— None (use own session) —',
      'Own run (this session)',
      'morning_run2',
      'bare',
    ]);
    fireEvent.change(select('benchmark-session'), { target: { value: 'other' } });
    expect(changes.at(-1)).toEqual({
      session_id: 'other',
      session_name: 'morning_run2',
      lap_number: 1,
      throttle_channel: undefined,
      brake_channel: undefined,
    });
    await waitFor(() => expect(select('benchmark-lap')?.tagName).toBe('SELECT'));
    expect([...select('benchmark-lap').options].map((o) => o.textContent)).toEqual([
      'Lap 1',
      '★ Lap 2',
    ]);
    fireEvent.change(select('benchmark-lap'), { target: { value: '2' } });
    await waitFor(() => expect(select('throttle-channel')).not.toBeNull());
    fireEvent.change(select('throttle-channel'), { target: { value: 'Logger Brake' } });
    fireEvent.change(select('throttle-channel'), { target: { value: '' } });
    expect(changes.slice(-3).map((c) => [c?.lap_number, c?.throttle_channel])).toEqual([
      [2, undefined],
      [2, 'Logger Brake'],
      [2, undefined],
    ]);
    fireEvent.change(select('benchmark-session'), { target: { value: '' } });
    expect(changes.at(-1)).toBeNull();
  });

  it('no complete laps: a manual number, at least 1; failed channels: no channel selects', async () => {
    const changes: Array<BenchmarkLap | null> = [];
    render(<Holder changes={changes} />);
    await waitFor(() => expect(select('benchmark-session')).not.toBeNull());
    fireEvent.change(select('benchmark-session'), { target: { value: 'bare' } });
    await screen.findByText('No lap data found – enter manually');
    const input = document.getElementById('benchmark-lap') as HTMLInputElement;
    fireEvent.change(input, { target: { value: '-3' } });
    expect(changes.at(-1)?.lap_number).toBe(1);
    fireEvent.change(input, { target: { value: '4' } });
    expect(changes.at(-1)?.lap_number).toBe(4);
    expect(document.getElementById('throttle-channel')).toBeNull();
    expect(document.querySelector('.benchmark-self-hint')).toBeNull();
    expect(screen.queryByText(/\(this session\)/)).toBeNull();
  });

  it('the own session chosen shows the clone hint; a failed list says so', async () => {
    const changes: Array<BenchmarkLap | null> = [];
    render(<Holder changes={changes} excludeSessionId="own" />);
    await waitFor(() => expect(select('benchmark-session')).not.toBeNull());
    fireEvent.change(select('benchmark-session'), { target: { value: 'own' } });
    await screen.findByText(/a clone will be created automatically/);
    cleanup();
    vi.mocked(sessionsApi.listIds).mockRejectedValue(new Error('down'));
    render(<Holder changes={changes} />);
    await screen.findByText('Failed to load sessions');
    expect(select('benchmark-session').options).toHaveLength(1);
  });
});
