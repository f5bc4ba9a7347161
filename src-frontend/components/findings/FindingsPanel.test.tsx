// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import type { AnalysisResult, Finding } from '../../api/analysisTypes';
import { sessionsApi } from '../../api/sessionsApi';
import { apiError } from '../../client/apiClient';
import { FindingsPanel } from './FindingsPanel';
import { formatLapTimeSeconds, formatPercent, humanizeKey } from './findingFormat';

function finding(id: string, extra: Partial<Finding> = {}): Finding {
  return {
    id,
    category: 'braking',
    severity: 'warning',
    title: `Title ${id}`,
    description: `Description ${id}`,
    quantified_gain: null,
    ...extra,
  };
}

function analysis(findings: Finding[], extra: Partial<AnalysisResult> = {}): AnalysisResult {
  return {
    id: 'r1',
    session_id: 's1',
    status: 'complete',
    triggered_by: 'u',
    triggered_at: '2026-01-01T00:00:00Z',
    findings,
    ...extra,
  };
}

function show(result: AnalysisResult, props: Partial<Parameters<typeof FindingsPanel>[0]> = {}) {
  // The note's save is a mutation: the panel sits under a query client, as on the page.
  const client = new QueryClient();
  const withClient = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return render(
    <FindingsPanel
      analysis={result}
      sessionId="s1"
      videoFileMap={{}}
      onMapVideoFile={() => undefined}
      {...props}
    />,
    { wrapper: withClient },
  );
}

let alerts: string[];
beforeEach(() => {
  alerts = [];
  vi.spyOn(window, 'alert').mockImplementation((m) => void alerts.push(String(m)));
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('FindingsPanel', () => {
  it.each([
    [
      'pending',
      ['Analysis is pending…', 'This may take a few minutes. Results will appear here when ready.'],
    ],
    ['running', ['Analysis is running…']],
    ['error', ['Analysis failed', 'There was an error processing this session. Please try again.']],
  ] as const)('a %s run shows only its status block', (status, texts) => {
    const { container } = show(analysis([finding('a')], { status }));
    for (const text of texts) screen.getByText(text);
    expect(container.querySelector('.finding-card')).toBeNull();
  });

  it('no findings', () => {
    show(analysis([]));
    screen.getByText('The analysis completed but produced no specific findings.');
  });

  it('header line, summary bar and executive summary', () => {
    const { container, rerender } = show(
      analysis([finding('a')], {
        agent_model: 'coach-llm',
        agent_version: '2',
        best_lap_time_s: 83.4567,
        avg_lap_time_s: 45.2,
        total_potential_gain_s: 1.234,
        laps_analysed: [3, 4],
        reference_lap_number: 7,
        executive_summary: 'Brake later.',
      }),
    );
    expect(container.querySelector('.findings-meta')?.textContent).toBe(
      ' · 1 recommendation · coach-llm v2',
    );
    expect(
      Array.from(container.querySelectorAll('.analysis-stat')).map((e) => e.textContent),
    ).toEqual([
      '1:23.457Best Lap',
      '45.200sAvg Lap',
      '1.23sPotential Gain',
      '3, 4Laps Analysed',
      'L7Benchmark Lap',
    ]);
    screen.getByText('Brake later.');
    rerender(
      <FindingsPanel
        analysis={analysis([finding('a'), finding('b')])}
        sessionId="s1"
        videoFileMap={{}}
        onMapVideoFile={() => undefined}
      />,
    );
    expect(container.querySelector('.findings-meta')?.textContent).toBe(' · 2 recommendations');
    expect(container.querySelector('.analysis-summary-bar')).toBeNull();
  });

  it('cards: number, priority badge, header references, one open at a time', () => {
    const { container } = show(
      analysis([
        finding('a', {
          priority: 'high',
          severity: 'critical',
          affected_sub_sectors: ['T1a', 'T1b'],
          lap_reference: 3,
        }),
        finding('b', { severity: 'suggestion', lap_reference: 5, corner_reference: 'Hairpin' }),
      ]),
    );
    const cards = container.querySelectorAll('.finding-card');
    expect(cards[0].className).toBe('finding-card priority-high');
    expect(cards[0].querySelector('.badge')?.className).toBe('badge badge-warning');
    expect(cards[0].querySelector('.badge')?.textContent).toBe('high');
    expect(Array.from(cards[0].querySelectorAll('.finding-ref')).map((e) => e.textContent)).toEqual(
      ['T1a, T1b'],
    );
    expect(cards[1].querySelector('.badge')?.className).toBe('badge badge-neutral');
    expect(Array.from(cards[1].querySelectorAll('.finding-ref')).map((e) => e.textContent)).toEqual(
      ['Lap 5', 'Hairpin'],
    );
    fireEvent.click(screen.getByText('Title a'));
    screen.getByText('Description a');
    fireEvent.click(screen.getByText('Title b'));
    expect(screen.queryByText('Description a')).toBeNull();
    expect(cards[1].className).toContain('expanded');
    fireEvent.click(screen.getByText('Title b'));
    expect(screen.queryByText('Description b')).toBeNull();
  });

  it('an open card shows gain, pills, supporting data and references', () => {
    const { container } = show(
      analysis([
        finding('a', {
          action: 'Brake 5 m later',
          quantified_gain: { estimated_gain_s: 0.1234, confidence: 0.5, basis: 'two laps' },
          affected_laps: [2],
          affected_sectors: [1],
          supporting_data: {
            entry_speed_kmh: 0,
            note: 'late',
            missing: null,
            flags: [1, 2],
            ok: true,
          },
          analysis_method: 'delta',
          data_references: [{ channel: 'speed', start_distance: 100, end_distance: 250.5 }],
        }),
      ]),
    );
    fireEvent.click(screen.getByText('Title a'));
    expect(container.querySelector('.gain-chip')?.textContent).toBe('+0.123s');
    expect(container.querySelector('.gain-value')?.textContent).toBe('+0.123s');
    expect((container.querySelector('.confidence-fill') as HTMLElement).style.width).toBe('50%');
    screen.getByText('50% confidence');
    expect(Array.from(container.querySelectorAll('.pill')).map((e) => e.textContent)).toEqual([
      'L2',
      'S1',
    ]);
    expect(
      Array.from(container.querySelectorAll('.supporting-data-item')).map((e) => e.textContent),
    ).toEqual(['Entry Speed Kmh0.000', 'Notelate', 'Flags1,2', 'Oktrue']);
    screen.getByText('speed (100m – 250.5m)');
  });

  it.each([
    [
      'a clip at 0 m',
      {
        video_references: [
          {
            video_file_id: 'v',
            start_timestamp_ms: 0,
            end_timestamp_ms: 1,
            label: '',
            description: '',
            distance_m: 0,
          },
        ],
      },
      false,
    ],
    [
      'a clip at 12 m',
      {
        video_references: [
          {
            video_file_id: 'v',
            start_timestamp_ms: 0,
            end_timestamp_ms: 1,
            label: '',
            description: '',
            distance_m: 12,
          },
        ],
      },
      true,
    ],
    ['a lap reference', { lap_reference: 2 }, true],
    ['a transition reference', { transition_references: [{ driver_station_s: 1 }] }, true],
    ['nothing', {}, false],
  ] as const)('show on map with %s', (_what, extra, shown) => {
    const onShowOnMap = vi.fn();
    show(analysis([finding('a', extra as Partial<Finding>)]), { onShowOnMap });
    fireEvent.click(screen.getByText('Title a'));
    const button = screen.queryByText('📍 Show on track map');
    expect(button !== null).toBe(shown);
    if (button) {
      fireEvent.click(button);
      expect(onShowOnMap).toHaveBeenCalledWith('a');
      screen.getByText('Description a');
    }
  });

  it('delete asks first', () => {
    const onDelete = vi.fn();
    const confirm = vi
      .spyOn(window, 'confirm')
      .mockReturnValueOnce(false)
      .mockReturnValueOnce(true);
    show(analysis([finding('a')]), { onDeleteAnalysis: onDelete });
    fireEvent.click(screen.getByText('Delete Analysis'));
    expect(onDelete).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('Delete Analysis'));
    expect(confirm).toHaveBeenCalledWith('Delete this analysis? You can always re-run it.');
    expect(onDelete).toHaveBeenCalledTimes(1);
  });

  it('one note form moves between cards with its text; blanks are not saved', () => {
    const add = vi.spyOn(sessionsApi, 'addAnnotation').mockResolvedValue({});
    show(analysis([finding('a'), finding('b')]));
    fireEvent.click(screen.getByText('Title a'));
    fireEvent.click(screen.getByText('Add Note'));
    fireEvent.change(screen.getByPlaceholderText('Add a note…'), { target: { value: '   ' } });
    fireEvent.click(screen.getByText('Save'));
    expect(add).not.toHaveBeenCalled();
    screen.getByPlaceholderText('Add a note…');
    fireEvent.change(screen.getByPlaceholderText('Add a note…'), {
      target: { value: 'late apex' },
    });
    fireEvent.click(screen.getByText('Title b'));
    fireEvent.click(screen.getByText('Add Note'));
    expect((screen.getByPlaceholderText('Add a note…') as HTMLTextAreaElement).value).toBe(
      'late apex',
    );
  });

  it.each([
    [apiError('nope', 403), 'Access denied. You do not have permission to annotate this session.'],
    [apiError('Finding not found', 404), 'Finding not found'],
    [new Error('boom'), 'Failed to add annotation'],
  ])('a failed note keeps the form and tells why (%#)', async (error, text) => {
    vi.spyOn(sessionsApi, 'addAnnotation').mockRejectedValue(error);
    show(analysis([finding('a')]));
    fireEvent.click(screen.getByText('Title a'));
    fireEvent.click(screen.getByText('Add Note'));
    fireEvent.change(screen.getByPlaceholderText('Add a note…'), { target: { value: 'x' } });
    fireEvent.click(screen.getByText('Save'));
    await waitFor(() => expect(alerts).toEqual([text]));
    expect((screen.getByPlaceholderText('Add a note…') as HTMLTextAreaElement).value).toBe('x');
  });
});

describe('finding texts', () => {
  it('formats', () => {
    expect([83.4567, 45.2, 0, -1].map(formatLapTimeSeconds)).toEqual([
      '1:23.457',
      '45.200s',
      '-',
      '-',
    ]);
    expect(formatPercent(0.856)).toBe('86%');
    expect(humanizeKey('entry_speed_kmh')).toBe('Entry Speed Kmh');
  });
});
