// Two sessions in the FakeTelemetryService for the session page's browser tests: "Morning Run"
// (s1, laps 1 and 2, L2 the best) and the benchmark "Pro Lap" (b1, lap 1), each with timing,
// resampled points and phase transitions.

// Lap timing as the service's timing metrics give it: lap, sectors S1 and S2, and two sub-sectors
// of S1 (seconds).
export function timingMetrics(laps) {
  return laps.flatMap(({ lap, total, s1, s2, t1, t2 }) => [
    { scope_id: `L${lap}`, value: { scope: 'lap', lap_count: lap, total_time: total } },
    ...[
      ['S1', s1, 0, 50],
      ['S2', s2, 50, 100],
    ].map(([name, time, entry, exit]) => ({
      scope_id: name,
      value: {
        scope: 'sector',
        scope_name: name,
        lap_count: lap,
        total_time: time,
        entry_timestamp: entry,
        exit_timestamp: exit,
        entry_station_s: entry,
        exit_station_s: exit,
      },
    })),
    ...[
      ['T1', t1, 0],
      ['T2', t2, 25],
    ].map(([name, time, entry]) => ({
      scope_id: name,
      value: {
        scope: 'sub_sector',
        scope_name: name,
        parent_sector: 'S1',
        lap_count: lap,
        total_time: time,
        entry_timestamp: entry,
      },
    })),
  ]);
}

// Resampled points every 10 m over 100 m per lap with speed, rpm and throttle; on the map a lap
// runs along y = lap number.
export function points(laps, speedOf = (_lap, i) => 20 + i) {
  return laps.flatMap((lap) =>
    Array.from({ length: 11 }, (_, i) => ({
      station_s: i * 10,
      distance_travelled: (lap - 1) * 100 + i * 10,
      lap_count: lap,
      sector: i < 5 ? 'S1' : 'S2',
      sub_sector: i < 3 ? 'T1' : i < 5 ? 'T2' : undefined,
      speed: speedOf(lap, i),
      rpm: 5000 + i * 10,
      throttle_pct: 50 + i,
      distance_x: i,
      distance_y: lap,
    })),
  );
}

// A braking point at 30 m in every lap, and a sector scope, which carries no transition.
function transitions(laps) {
  return laps.flatMap((lap) =>
    ['Turn 1', 'Sector 2'].map((scope) => ({
      scope_id: scope,
      value: {
        scope_name: scope,
        lap_count: lap,
        transition_station_s: 31,
        from_phase: 'throttle',
        to_phase: 'brake',
        speed_at_transition: 25.04,
        total_g: 1.234,
      },
    })),
  );
}

export const CHANNELS = { available: ['speed', 'rpm', 'throttle_pct', 'speed'] };

export function seedSessions(fake, extra = {}) {
  fake.addSession({
    id: 's1',
    session_name: 'Morning Run',
    track_name: 'Spa',
    car: 'GT4',
    channels: CHANNELS,
    ...extra,
  });
  fake.setBulk('s1', {
    resampled: points([1, 2]),
    aligned: points([1, 2]),
    metrics: {
      timing: timingMetrics([
        { lap: 1, total: 62, s1: 31, s2: 31, t1: 15, t2: 16 },
        { lap: 2, total: 60, s1: 30, s2: 30, t1: 14, t2: 16 },
      ]),
      transitions: transitions([1, 2]),
    },
  });
  fake.addSession({ id: 'b1', session_name: 'Pro Lap', channels: CHANNELS });
  fake.setBulk('b1', {
    // the benchmark runs 10 % slower everywhere
    resampled: points([1], (_lap, i) => 18 + i),
    metrics: {
      timing: timingMetrics([{ lap: 1, total: 61, s1: 30.5, s2: 30.5, t1: 15, t2: 15.5 }]),
      transitions: transitions([1]),
    },
  });
}

/** Opens a session page in the running app, as a link inside it would. */
export async function openSession(page, id) {
  await page.evaluate((p) => {
    history.pushState({}, '', p);
    dispatchEvent(new PopStateEvent('popstate'));
  }, `/sessions/${id}`);
}
