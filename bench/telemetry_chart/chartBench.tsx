// One page, two ways of drawing the same series: the Charts tab's TelemetryChart, and plain SVG
// polylines of the same rows (the floor). Each run times a new selection until its lines are in
// the document and laid out.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import type { ChannelSeries } from "../../src-frontend/api/sessionTypes";
import { TelemetryChart } from "../../src-frontend/components/TelemetryChart";
import {
  buildChartRows,
  buildTimeByDistance,
  originsOf,
} from "../../src-frontend/components/telemetryChartData";

const CHANNELS = ["speed", "rpm", "throttle_pct"];

// 100 Hz at about 40 m/s: 0.4 m and 10 ms per sample; `seed` varies the values between runs.
function series(rows: number, seed: number, slower: number): ChannelSeries[] {
  return CHANNELS.map((channel, c) => ({
    channel,
    unit: "",
    data: Array.from({ length: rows }, (_, i) => ({
      distance: i * 0.4,
      time: i * 0.01 * slower,
      value: Math.sin(i / 50 + c + seed) * 100 + c * 50,
    })),
  }));
}

const stage = document.getElementById("stage")!;
const root = createRoot(stage);

function chartRows(data: ChannelSeries[], benchmark: ChannelSeries[]) {
  const s = originsOf(data, "distance");
  const b = originsOf(benchmark, "distance");
  return buildChartRows({
    data,
    benchmarkData: benchmark,
    xAxisMode: "distance",
    tables: {
      session: buildTimeByDistance(data, s.distance, s.time),
      benchmark: buildTimeByDistance(benchmark, b.distance, b.time),
    },
  });
}

function Floor({
  data,
  benchmark,
}: {
  data: ChannelSeries[];
  benchmark: ChannelSeries[];
}) {
  const rows = chartRows(data, benchmark);
  const maxX = rows.length > 0 ? rows[rows.length - 1].scopeX : 1;
  const keys = [...CHANNELS, ...CHANNELS.map((c) => `ref_${c}`), "deltaT"];
  return (
    <svg width={1200} height={400}>
      {keys.map((key) => (
        <polyline
          key={key}
          className="floor-line"
          fill="none"
          stroke="#3b82f6"
          points={rows
            .filter((r) => r[key] !== undefined)
            .map((r) => `${(r.scopeX / maxX) * 1200},${200 - r[key]}`)
            .join(" ")}
        />
      ))}
    </svg>
  );
}

// Resolves as soon as the lines are in the document, checked after every change to it (a chart may
// draw them in a microtask after the first render, or after a resize), then lays the page out.
// Waiting for frames instead would count whatever else the browser does before its next frame.
function drawn(selector: string, count: number): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      const lines = stage.querySelectorAll(selector);
      return (
        lines.length === count &&
        [...lines].every((l) => l.getAttribute("d") || l.getAttribute("points"))
      );
    };
    const finish = () => {
      stage.getBoundingClientRect();
      resolve();
    };
    if (done()) return finish();
    const observer = new MutationObserver(() => {
      if (!done()) return;
      observer.disconnect();
      finish();
    });
    observer.observe(stage, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ["d", "points"],
    });
  });
}

let runs = 0;
async function time(
  kind: "chart" | "floor" | "rows",
  rows: number,
): Promise<number> {
  runs += 1;
  const data = series(rows, runs, 1);
  const benchmark = series(rows, runs, 1.02);
  if (kind === "rows") {
    // the rows and ΔT alone, the part both drawings share
    const start = performance.now();
    chartRows(data, benchmark);
    return performance.now() - start;
  }
  flushSync(() => root.render(null));
  const start = performance.now();
  if (kind === "chart")
    flushSync(() =>
      root.render(
        <TelemetryChart
          data={data}
          benchmarkData={benchmark}
          benchmarkName="ref"
        />,
      ),
    );
  else
    flushSync(() => root.render(<Floor data={data} benchmark={benchmark} />));
  // 3 session lines, 3 benchmark lines and ΔT (drawn below the main chart for 3 channels)
  await drawn(kind === "chart" ? ".recharts-line-curve" : ".floor-line", 7);
  return performance.now() - start;
}

const frame = () =>
  new Promise((resolve) => requestAnimationFrame(() => resolve(null)));

// How often the chart's lines are written into the document: paths inserted and path strings
// replaced, for a new selection, for the page drawn again with the same rows, for a hover across
// the chart, and for a new container width. Each line should be written once for the selection and not again.
async function trace(rows: number) {
  runs += 1;
  const data = series(rows, runs, 1);
  const benchmark = series(rows, runs, 1.02);
  flushSync(() => root.render(null));
  const counts = { inserted: 0, rewritten: 0 };
  // Each path element once: a line whose path is remounted counts again.
  const seen = new WeakSet<Element>();
  const observer = new MutationObserver((records) => {
    for (const r of records) {
      if (r.type === "attributes") {
        if ((r.target as Element).classList.contains("recharts-line-curve"))
          counts.rewritten += 1;
        continue;
      }
      for (const node of r.addedNodes) {
        if (!(node instanceof Element)) continue;
        const curves = [...node.querySelectorAll(".recharts-line-curve")];
        if (node.matches(".recharts-line-curve")) curves.push(node);
        for (const curve of curves)
          if (!seen.has(curve)) {
            seen.add(curve);
            counts.inserted += 1;
          }
      }
    }
  });
  observer.observe(stage, {
    subtree: true,
    childList: true,
    attributes: true,
    attributeFilter: ["d"],
  });
  const take = async () => {
    await frame();
    await frame();
    observer.takeRecords();
    const result = { ...counts };
    counts.inserted = 0;
    counts.rewritten = 0;
    return result;
  };
  flushSync(() =>
    root.render(
      <TelemetryChart
        data={data}
        benchmarkData={benchmark}
        benchmarkName="ref"
      />,
    ),
  );
  await drawn(".recharts-line-curve", 7);
  const selection = await take();
  // the page drawn again with the same rows, as when something else on it changes
  flushSync(() =>
    root.render(
      <TelemetryChart
        data={data}
        benchmarkData={benchmark}
        benchmarkName="ref"
      />,
    ),
  );
  const again = await take();
  const surface = stage.querySelector(".recharts-wrapper")!;
  const box = surface.getBoundingClientRect();
  for (let i = 1; i <= 10; i++) {
    surface.dispatchEvent(
      new MouseEvent("mousemove", {
        bubbles: true,
        clientX: box.left + (box.width * i) / 11,
        clientY: box.top + box.height / 2,
      }),
    );
    await frame();
  }
  const hover = await take();
  stage.style.width = "1100px";
  await frame();
  await frame();
  const resize = await take();
  stage.style.width = "1200px";
  observer.disconnect();
  return { selection, again, hover, resize };
}

Object.assign(window, { benchTime: time, benchTrace: trace });
