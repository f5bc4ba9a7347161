// What FakeTelemetryService's analysis job finds in a session: facts read off the laps it holds
// (the lap times of the timing metrics, the speeds of the resampled points), written as findings
// of the service's shape. It is a test double: nothing here is coaching.

const isNumber = (v) => typeof v === 'number' && Number.isFinite(v);
const round = (v, digits) => Math.round(v * 10 ** digits) / 10 ** digits;
const kmh = (metresPerSecond) => round(metresPerSecond * 3.6, 1);
// The stretch of a data reference around one point of the lap.
const AROUND_M = 50;

function lapTimes(bulk) {
  const times = new Map();
  for (const metric of bulk?.metrics?.timing ?? []) {
    const v = metric?.value;
    if (v?.scope === 'lap' && isNumber(v.lap_count) && isNumber(v.total_time) && v.total_time > 0)
      times.set(v.lap_count, v.total_time);
  }
  return times;
}

function speedsByLap(bulk) {
  const laps = new Map();
  for (const p of bulk?.resampled ?? bulk?.aligned ?? []) {
    if (!isNumber(p?.speed) || !isNumber(p?.station_s)) continue;
    const lap = isNumber(p.lap_count) ? p.lap_count : 0;
    if (!laps.has(lap)) laps.set(lap, []);
    laps.get(lap).push(p);
  }
  return laps;
}

const lapTimeText = (seconds) => {
  const minutes = Math.floor(seconds / 60);
  const rest = (seconds - minutes * 60).toFixed(3);
  return minutes > 0 ? `${minutes}:${rest.padStart(6, '0')}` : `${rest} s`;
};

function speedFinding(lap, point, kind) {
  const slowest = kind === 'slowest';
  const speed = kmh(point.speed);
  const station = Math.round(point.station_s);
  return {
    id: `lap-${lap}-${kind}`,
    category: slowest ? 'corner speed' : 'straight-line speed',
    severity: slowest ? 'suggestion' : 'info',
    title: `${slowest ? 'Slowest point' : 'Top speed'} of lap ${lap}: ${speed} km/h`,
    description: `The ${slowest ? 'lowest' : 'highest'} speed of lap ${lap} is ${speed} km/h, ${station} m into the lap.`,
    action: slowest
      ? 'Look at the braking and the line into this corner: speed carried through it is kept down the next straight.'
      : 'Compare where this speed is reached with your other laps: an earlier exit of the corner before it reaches it sooner.',
    supporting_data: { speed_kmh: speed, station_m: station },
    lap_reference: lap,
    affected_laps: [lap],
    data_references: [
      {
        channel: 'speed',
        start_distance: Math.max(0, station - AROUND_M),
        end_distance: station + AROUND_M,
      },
    ],
    quantified_gain: null,
    analysis_method: 'lap data',
  };
}

/** The fields of a finished analysis of a session's bulk data; `options` are the trigger's
 * (focus_laps limits the laps, max_recommendations the number of findings). */
export function findingsOfSession(bulk, options = {}) {
  const times = lapTimes(bulk);
  const speeds = speedsByLap(bulk);
  let laps = [...new Set([...times.keys(), ...speeds.keys()])].sort((a, b) => a - b);
  const focus = Array.isArray(options?.focus_laps)
    ? laps.filter((l) => options.focus_laps.includes(l))
    : [];
  if (focus.length > 0) laps = focus;
  const timed = laps.filter((l) => times.has(l));
  const best = timed.reduce(
    (b, l) => (b === undefined || times.get(l) < times.get(b) ? l : b),
    undefined,
  );

  const findings = [];
  const gaps = timed
    .filter((l) => l !== best)
    .map((lap) => ({ lap, gap: round(times.get(lap) - times.get(best), 3) }))
    .sort((a, b) => b.gap - a.gap);
  for (const { lap, gap } of gaps)
    findings.push({
      id: `lap-${lap}-gap`,
      category: 'consistency',
      severity: gap > 1 ? 'warning' : 'suggestion',
      title: `Lap ${lap} is ${gap.toFixed(3)} s slower than lap ${best}`,
      description: `Lap ${lap} took ${lapTimeText(times.get(lap))} against ${lapTimeText(times.get(best))} on lap ${best}.`,
      lap_reference: lap,
      affected_laps: [lap, best],
      quantified_gain: {
        estimated_gain_s: gap,
        confidence: 0.5,
        basis: `lap ${best}, the best lap analysed`,
      },
      analysis_method: 'lap times',
    });
  if (timed.length === 1)
    findings.push({
      id: `lap-${best}-time`,
      category: 'lap time',
      severity: 'info',
      title: `Lap ${best}: ${lapTimeText(times.get(best))}`,
      description: `The only timed lap analysed; a second lap would give it a lap to be compared with.`,
      lap_reference: best,
      affected_laps: [best],
      quantified_gain: null,
      analysis_method: 'lap times',
    });
  for (const lap of laps) {
    const points = speeds.get(lap);
    if (!points) continue;
    let slowest = points[0];
    let fastest = points[0];
    for (const p of points) {
      if (p.speed < slowest.speed) slowest = p;
      if (p.speed > fastest.speed) fastest = p;
    }
    findings.push(speedFinding(lap, slowest, 'slowest'));
    if (fastest !== slowest) findings.push(speedFinding(lap, fastest, 'top-speed'));
  }
  const most = options?.max_recommendations;
  if (isNumber(most) && most >= 1 && findings.length > most) findings.length = Math.floor(most);

  const total = round(
    findings.reduce((sum, f) => sum + (f.quantified_gain?.estimated_gain_s ?? 0), 0),
    3,
  );
  const timedTimes = timed.map((l) => times.get(l));
  return {
    agent_model: 'FakeTelemetryService',
    executive_summary:
      laps.length === 0
        ? 'FakeTelemetryService found no laps to analyse in this session.'
        : `FakeTelemetryService read ${laps.length} lap${laps.length === 1 ? '' : 's'} of this session` +
          (best === undefined
            ? '.'
            : `; the best is lap ${best} in ${lapTimeText(times.get(best))}.`) +
          ' Its findings are facts of the laps, not coaching.',
    findings,
    total_potential_gain_s: total,
    laps_analysed: laps,
    ...(best === undefined
      ? {}
      : {
          reference_lap_number: best,
          best_lap_time_s: times.get(best),
          avg_lap_time_s: round(timedTimes.reduce((a, b) => a + b, 0) / timedTimes.length, 3),
        }),
    ...(isNumber(most) ? { max_recommendations: most } : {}),
  };
}
