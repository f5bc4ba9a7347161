// @vitest-environment jsdom
import { cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

afterEach(cleanup);
import type { LapRecord } from '../api/sessionTypes';
import type { BenchmarkLap } from './benchmarkLaps';
import { LapsTable } from './LapsTable';

const lap = (
  lap_number: number,
  lap_time: number,
  sector_times: number[],
  subs?: { names: string[][]; times: number[][] },
): LapRecord => ({
  lap_number,
  lap_time,
  sector_times,
  sector_names: sector_times.map((_, i) => `S${i + 1}`),
  sub_sector_names: subs?.names,
  sub_sector_times: subs?.times,
  is_best: false,
});

const BENCH: BenchmarkLap = {
  session_id: 'b',
  session_name: 'B',
  lap_number: 7,
  throttle_channel: undefined,
  brake_channel: undefined,
};

const cells = (tr: Element) => [...tr.querySelectorAll('td')].map((td) => td.textContent);
const bodyRows = (c: HTMLElement) => [...c.querySelectorAll('tbody tr')];

describe('LapsTable', () => {
  it('marks tied best laps, best sectors and deltas to the best lap', () => {
    const { container } = render(
      <LapsTable
        laps={[
          lap(1, 61_000, [30_000, 31_000]),
          lap(2, 60_000, [29_000, 31_000]),
          lap(3, 60_000, [31_000, 29_000]),
        ]}
        benchmarkLaps={[]}
      />,
    );
    expect([...container.querySelectorAll('th')].map((th) => th.textContent)).toEqual([
      'Lap',
      'Lap Time',
      'S1',
      'S2',
      'Δ vs Best',
    ]);
    expect(bodyRows(container).map(cells)).toEqual([
      ['1', '1:01.000', '30.000s', '31.000s', '+1.000'],
      ['2★', '1:00.000', '29.000s', '31.000s', 'Best'],
      ['3★', '1:00.000', '31.000s', '29.000s', 'Best'],
    ]);
    expect(container.querySelectorAll('.best-lap-row')).toHaveLength(2);
    expect([...container.querySelectorAll('.best-sector')].map((td) => td.textContent)).toEqual([
      '29.000s',
      '29.000s',
    ]);
    expect(container.querySelector('.delta-slower')?.textContent).toBe('+1.000');
  });

  it('shows deltas against the benchmark when chosen, without best marks', () => {
    const laps = [
      lap(1, 60_000.4, [30_000, 30_000]),
      lap(2, 61_234, [29_750, 31_000]),
      lap(3, 59_750, [30_000, 30_000]),
    ];
    const { container, getByText } = render(
      <LapsTable laps={laps} benchmarkLap={BENCH} benchmarkLaps={[lap(7, 60_000, [30_000])]} />,
    );
    expect(container.querySelector('.benchmark-lap-banner')?.textContent).toBe(
      'Benchmark:1:00.000S1:30.000sS2:-',
    );
    fireEvent.click(getByText('Deltas vs Ref'));
    expect(container.querySelector('th:last-child')?.textContent).toBe('Δ vs Benchmark');
    expect(bodyRows(container).map(cells)).toEqual([
      ['1', 'Even', 'Even', '-', 'Even'],
      ['2', '+1.234', '-0.250', '-', '+1.234'],
      ['3★', '-0.250', 'Even', '-', '-0.250'],
    ]);
    expect(container.querySelectorAll('.best-sector')).toHaveLength(0);
    expect(container.querySelector('.delta-faster')?.textContent).toBe('-0.250');
  });

  it.each([
    ['a lap number the benchmark laps lack', [lap(8, 60_000, [1])]],
    ['a benchmark lap time of 0', [lap(7, 0, [1])]],
  ])('offers no banner or toggle for %s', (_n, benchmarkLaps) => {
    const { container } = render(
      <LapsTable laps={[lap(1, 60_000, [1])]} benchmarkLap={BENCH} benchmarkLaps={benchmarkLaps} />,
    );
    expect(container.querySelector('.timing-header-controls')).toBeNull();
    expect(container.querySelector('th:last-child')?.textContent).toBe('Δ vs Best');
  });

  it('opens sector cells into sub-sector rows, generic names without times', () => {
    const subs1 = { names: [['T1', 'T2'], ['Sub Sector 1']], times: [[10_000, 20_000], [5]] };
    const subs2 = { names: [['T1', 'T2'], ['Sub Sector 1']], times: [[9_000, 21_000], [4]] };
    const { container } = render(
      <LapsTable
        laps={[lap(1, 60_000, [30_000, 30_000], subs1), lap(2, 61_000, [30_000, 31_000], subs2)]}
        benchmarkLaps={[]}
      />,
    );
    const sectorCell = (row: number, i: number) =>
      bodyRows(container)[row].querySelectorAll('td')[2 + i];
    expect(sectorCell(0, 1).className).toContain('drillable-cell');
    expect(sectorCell(0, 1).getAttribute('title')).toBe('Click to show sub-sector breakdown');
    fireEvent.click(sectorCell(0, 1));
    fireEvent.click(sectorCell(0, 0));
    const rows = bodyRows(container);
    expect(rows.map((tr) => tr.className)).toEqual([
      'best-lap-row',
      'sub-sector-row',
      'sub-sector-row',
      '',
    ]);
    expect(cells(rows[1])).toEqual(['', '', 'T1 10.000s', 'Sub Sector 1 ', '']);
    expect(cells(rows[2])).toEqual(['', '', 'T2 20.000s', '', '']);
    expect(rows[1].querySelectorAll('td')[2].className).not.toContain('best-sector');
    expect(rows[2].querySelectorAll('td')[2].className).toContain('best-sector');
    expect(rows[1].querySelectorAll('td')[3].className).toContain('generic-sub-sector');
    expect(rows[0].querySelectorAll('.expand-chevron.open')).toHaveLength(2);
    fireEvent.click(sectorCell(0, 0));
    expect(bodyRows(container)).toHaveLength(3);
  });

  // Laps without sectors pass the completeness filter as they came, with the marks their
  // source gave them (the first of two equal laps only, or a stale mark).
  it.each([
    [
      'the first of two equal laps only',
      [
        { lap_number: 1, lap_time: 61_000, is_best: false },
        { lap_number: 2, lap_time: 60_000, is_best: true },
        { lap_number: 3, lap_time: 60_000, is_best: false },
      ],
      ['1', '2★', '3★'],
      ['+1.000', 'Best', 'Best'],
    ],
    [
      'a stale mark on a slower lap',
      [
        { lap_number: 1, lap_time: 61_000, is_best: true },
        { lap_number: 2, lap_time: 60_000, is_best: false },
      ],
      ['1', '2★'],
      ['+1.000', 'Best'],
    ],
    [
      'a mark on a lap without time',
      [
        { lap_number: 1, lap_time: 0, is_best: true },
        { lap_number: 2, lap_time: 0, is_best: false },
      ],
      ['1', '2'],
      ['Best', 'Best'],
    ],
  ])('marks the best laps anew on laps without sectors: %s', (_n, laps, numbers, deltas) => {
    const { container } = render(<LapsTable laps={laps} benchmarkLaps={[]} />);
    const rows = bodyRows(container).map(cells);
    expect(rows.map((r) => r[0])).toEqual(numbers);
    expect(rows.map((r) => r[r.length - 1])).toEqual(deltas);
  });

  it('explains why every lap was left out', () => {
    const { container } = render(
      <LapsTable laps={[lap(1, 60_000, [0, 1]), lap(2, 60_000, [1, 0])]} benchmarkLaps={[]} />,
    );
    expect(container.querySelector('.alert-info')?.textContent).toBe(
      'All 2 laps were excluded because they have incomplete sector or sub-sector data. This can occur when laps are cut short or if the circuit definition is incomplete.',
    );
    expect(container.querySelector('thead')).not.toBeNull();
  });
});
