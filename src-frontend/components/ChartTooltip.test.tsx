// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

afterEach(cleanup);
import { ChartTooltip } from './ChartTooltip';
import { TelemetryChart } from './TelemetryChart';

const row = (deltaT?: number) => ({ scopeX: 412.5, ...(deltaT === undefined ? {} : { deltaT }) });

describe('ChartTooltip', () => {
  it.each([
    {
      name: 'lines with three decimals and ΔT ahead',
      lines: [
        { name: 'speed', value: 30.12345, color: '#3b82f6', dataKey: 'speed', payload: row(0.25) },
        { name: 'ΔT', value: 0.25, color: '#00e5ff', dataKey: 'deltaT', payload: row(0.25) },
      ],
      text: 'Distance: 412.5mspeed: 30.123ΔT: +0.250s(driver ahead)',
    },
    {
      name: 'ΔT of zero without remark',
      lines: [{ name: 'rpm', value: 1, dataKey: 'rpm', payload: row(0) }],
      text: 'Distance: 412.5mrpm: 1.000ΔT: +0.000s',
    },
    {
      name: 'only the benchmark lines that have a value',
      lines: [{ name: 'speed (ref)', value: 2, dataKey: 'ref_speed', payload: row() }],
      text: 'Distance: 412.5mspeed (ref): 2.000',
    },
  ])('$name', ({ lines, text }) => {
    const { container } = render(
      <ChartTooltip active payload={lines} label={412.5} xAxisMode="distance" />,
    );
    expect(container.textContent).toBe(text);
  });

  it.each([
    ['inactive', false, [{ name: 'speed', value: 1, payload: row() }]],
    ['without lines', true, []],
  ])('shows nothing %s', (_n, active, payload) => {
    const { container } = render(
      <ChartTooltip active={active} payload={payload} label={1} xAxisMode="time" />,
    );
    expect(container.innerHTML).toBe('');
  });

  it('reads time in time mode', () => {
    const { container } = render(
      <ChartTooltip
        active
        payload={[{ name: 'a', value: 1, payload: row() }]}
        label={3.25}
        xAxisMode="time"
      />,
    );
    expect(container.textContent).toMatch(/^Time: 3\.3s/);
  });
});

describe('TelemetryChart', () => {
  it('shows its empty state without session series, whatever the benchmark holds', () => {
    const { container } = render(
      <TelemetryChart
        data={[]}
        benchmarkData={[
          { channel: 'speed', unit: 'm/s', data: [{ distance: 0, time: 0, value: 1 }] },
        ]}
      />,
    );
    expect(container.querySelector('.empty-state')?.textContent).toBe(
      'Select channels to display chart data.',
    );
  });
});
