import type { CSSProperties } from 'react';

const item: CSSProperties = { display: 'flex', alignItems: 'center', gap: 6 };
const round = (size: number, extra: CSSProperties): CSSProperties => ({
  width: size,
  height: size,
  borderRadius: '50%',
  boxSizing: 'border-box',
  display: 'inline-block',
  ...extra,
});

export function TrackMapLegend({
  driverTransitions,
  anyTransitions,
}: {
  driverTransitions: boolean;
  anyTransitions: boolean;
}) {
  return (
    <div
      className="track-map-legend"
      style={{
        display: 'flex',
        flexWrap: 'wrap',
        gap: '1rem',
        padding: '0.5rem 0.75rem',
        background: '#1e1e2e',
        borderRadius: '0 0 8px 8px',
        fontSize: 12,
        color: '#ccc',
        borderTop: '1px solid #333',
      }}
    >
      <span style={item}>
        <span style={round(12, { background: '#22c55e', border: '2px solid #fff' })} />
        Start of sector / lap
      </span>
      <span style={item}>
        <span style={round(10, { background: 'transparent', border: '3px solid #ef4444' })} />
        End of sector / lap
      </span>
      <span style={item}>
        <span
          style={{
            width: 0,
            height: 0,
            borderLeft: '5px solid transparent',
            borderRight: '5px solid transparent',
            borderBottom: '10px solid #3b82f6',
          }}
        />
        Direction of travel
      </span>
      {driverTransitions && (
        <>
          <span style={{ color: '#666' }}>|</span>
          <span style={item}>
            <span style={round(10, { background: '#ef4444' })} />
            Driver transition (filled)
          </span>
          <span style={item}>
            <span style={round(10, { background: 'transparent', border: '2px solid #ef4444' })} />
            Reference transition (hollow)
          </span>
        </>
      )}
      {anyTransitions && (
        <>
          <span style={{ color: '#666' }}>|</span>
          {(
            [
              ['#ef4444', 'Brake'],
              ['#22c55e', 'Throttle'],
              ['#3b82f6', 'Turn'],
            ] as const
          ).map(([color, text]) => (
            <span key={text} style={{ ...item, gap: 4 }}>
              <span style={round(8, { background: color })} />
              {text}
            </span>
          ))}
        </>
      )}
    </div>
  );
}
