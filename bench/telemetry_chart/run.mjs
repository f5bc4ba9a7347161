// Charts tab draw time against plain SVG polylines of the same rows, in Debian's Chromium.
// Builds the bench page, then for each size runs chart and floor in pairs, the one that goes
// first alternating (A B, B A, …), and prints every pair's times and ratio chart / floor, then
// the least and median of the pairs, then how often the lines are written. README.md says why
// the floor is one.
//   node bench/telemetry_chart/run.mjs [pairs, at least 5] [sizes, e.g. 1000,10000,100000]
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { createRequire } from "node:module";

const here = path.dirname(fileURLToPath(import.meta.url));
const frontend = path.resolve(here, "../../src-frontend");
const need = createRequire(path.join(frontend, "package.json"));
const { build } = await import(pathToFileURL(need.resolve("vite")).href);
const react = (
  await import(pathToFileURL(need.resolve("@vitejs/plugin-react")).href)
).default;
const { launchBrowser, serveDist } = await import(
  pathToFileURL(path.join(frontend, "e2e/support/browser.mjs")).href
);

const outDir = path.join(here, ".bundle");
const modules = path.join(frontend, "node_modules");
await build({
  root: here,
  logLevel: "warn",
  plugins: [react()],
  resolve: {
    alias: [
      {
        find: /^(react|react-dom|recharts|clsx)(\/.*)?$/,
        replacement: `${modules}/$1$2`,
      },
    ],
  },
  build: { outDir, emptyOutDir: true },
});

const pairs = Math.max(Number(process.argv[2] ?? 7), 5);
const sizes = (process.argv[3] ?? "1000,10000,100000")
  .split(",")
  .filter(Boolean)
  .map(Number);
const server = await serveDist(outDir);
const browser = await launchBrowser();
const page = await browser.context.newPage();
await page.goto(`${server.url}/index.html`);
await page.waitForFunction(() => "benchTime" in window);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const ms = (x) => x.toFixed(1).padStart(10);
const ratio = (r) => r.toFixed(2).padStart(8);
const time = (what, rows) =>
  page.evaluate(([w, n]) => window.benchTime(w, n), [what, rows]);
const summary = [];
for (const rows of sizes) {
  const chart = [];
  const floor = [];
  const shared = [];
  await time("chart", rows); // warm-up
  await time("floor", rows);
  console.log(`\n${rows} rows: chart against floor, ms per draw`);
  console.log("  pair    chart ms   floor ms   ratio  first");
  for (let i = 0; i < pairs; i++) {
    const chartFirst = i % 2 === 0;
    let c, f;
    if (chartFirst) {
      c = await time("chart", rows);
      f = await time("floor", rows);
    } else {
      f = await time("floor", rows);
      c = await time("chart", rows);
    }
    chart.push(c);
    floor.push(f);
    shared.push(await time("rows", rows));
    console.log(
      `${String(i + 1).padStart(6)}${ms(c)} ${ms(f)} ${ratio(c / f)}  ${chartFirst ? "chart" : "floor"}`,
    );
  }
  const ratios = chart.map((c, i) => c / floor[i]);
  console.log(
    `   min${ms(Math.min(...chart))} ${ms(Math.min(...floor))} ${ratio(Math.min(...ratios))}`,
  );
  console.log(
    `median${ms(median(chart))} ${ms(median(floor))} ${ratio(median(ratios))}`,
  );
  summary.push({ rows, chart, floor, ratios, shared });
}
console.log(
  "\nrows     chart ms   floor ms   ratio of pairs: median   least   (rows and ΔT alone ms)",
);
for (const { rows, chart, floor, ratios, shared } of summary) {
  console.log(
    `${String(rows).padEnd(8)} ${median(chart).toFixed(1).padStart(8)}   ${median(floor).toFixed(1).padStart(8)}   ${median(ratios).toFixed(2).padStart(22)}   ${Math.min(
      ...ratios,
    )
      .toFixed(2)
      .padStart(5)}   ${median(shared).toFixed(1)}`,
  );
}
// How often the 7 lines are written: inserted + rewritten, per new selection, the same rows drawn
// again, hover, new width.
for (const rows of [1_000, 10_000]) {
  const t = await page.evaluate((n) => window.benchTrace(n), rows);
  const text = (c) => `${c.inserted} inserted + ${c.rewritten} rewritten`;
  console.log(
    `${rows} rows, 7 lines: selection ${text(t.selection)}; same rows again ${text(t.again)}; hover ${text(t.hover)}; new width ${text(t.resize)}`,
  );
}
await browser.close();
await server.close();
