// What FakeTelemetryService serves for an uploaded import record, so that a trial shows the
// user's own file. It is a test double, not the service: it smooths, interpolates and aligns
// nothing. The record's points become the raw rows as they are; a thinned copy on a coarse
// distance grid stands in for the resampled points and, as there is no benchmark to align to,
// for the aligned points too; latitude and longitude become planar metres around the first fix;
// and the record (which carries no lap marks) is one lap, timed from its own timestamps.

const EARTH_RADIUS_M = 6371000;
const RADIANS = Math.PI / 180;
// The page draws every point it is given: a long session is thinned to about this many.
const GRID_POINTS = 4000;
const LAP = 1;

const isNumber = (v) => typeof v === 'number' && Number.isFinite(v);

// Planar metres (x east, y north) of each point around the first point that has a position.
function planarPositions(points) {
  const origin = points.find((p) => isNumber(p.latitude) && isNumber(p.longitude));
  if (!origin) return points.map(() => null);
  const east = Math.cos(origin.latitude * RADIANS) * EARTH_RADIUS_M * RADIANS;
  const north = EARTH_RADIUS_M * RADIANS;
  return points.map((p) =>
    isNumber(p.latitude) && isNumber(p.longitude)
      ? { x: (p.longitude - origin.longitude) * east, y: (p.latitude - origin.latitude) * north }
      : null,
  );
}

// Distance travelled up to each point: along the positions where there are two in a row, else
// the recorded speed over the time step.
function travelled(points, positions) {
  const out = new Array(points.length);
  let total = 0;
  for (let i = 0; i < points.length; i++) {
    if (i > 0) {
      const a = positions[i - 1];
      const b = positions[i];
      if (a && b) total += Math.hypot(b.x - a.x, b.y - a.y);
      else if (isNumber(points[i].speed) && isNumber(points[i - 1].timestamp))
        total += Math.max(0, points[i].speed * (points[i].timestamp - points[i - 1].timestamp));
    }
    out[i] = total;
  }
  return out;
}

/** The stages of a session uploaded as an import record ({data: [SamplePoint]}), or null when it holds no point. */
export function stagesOfRecord(record) {
  const points = Array.isArray(record?.data)
    ? record.data.filter((p) => isNumber(p?.timestamp))
    : [];
  if (!points.length) return null;
  const positions = planarPositions(points);
  const distance = travelled(points, positions);
  const total = distance[distance.length - 1];

  // Object.assign, not a spread: it copies the points of a long session several times faster.
  const data = points.map((p, i) => Object.assign({}, p, { lap: LAP, distance_x: distance[i] }));

  const step = total > 0 ? total / GRID_POINTS : 0;
  const resampled = [];
  let next = 0;
  for (let i = 0; i < points.length; i++) {
    const last = i === points.length - 1;
    if (step > 0 && distance[i] < next && !last) continue;
    if (step === 0 && i > 0) break;
    next = distance[i] + step;
    const row = {
      ...points[i],
      lap_count: LAP,
      station_s: distance[i],
      distance_travelled: distance[i],
    };
    if (positions[i]) {
      row.distance_x = positions[i].x;
      row.distance_y = positions[i].y;
    }
    resampled.push(row);
  }

  const first = points[0].timestamp;
  const lastTime = points[points.length - 1].timestamp;
  const timing = [
    {
      scope_id: `L${LAP}`,
      value: {
        scope: 'lap',
        scope_name: `Lap ${LAP}`,
        lap_count: LAP,
        total_time: lastTime - first,
        entry_timestamp: first,
        exit_timestamp: lastTime,
        entry_station_s: 0,
        exit_station_s: total,
      },
    },
  ];

  const keys = new Set();
  for (const p of points) for (const key of Object.keys(p)) keys.add(key);
  keys.delete('timestamp');
  return {
    available: [...keys],
    bulk: { data, resampled, aligned: resampled, metrics: { timing }, downsample: true },
  };
}
