// Charts tab draw time against plain SVG polylines of the same rows, in Debian's Chromium.
// Builds the bench page, then for each size alternates chart and floor (A B A B …) and prints
// the median times and the median and least ratio of the pairs, then how often the lines are
// written.
//   node bench/telemetry_chart/run.mjs [repeats] [sizes, e.g. 1000,10000,100000]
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

const repeats = Number(process.argv[2] ?? 5);
const sizes = (process.argv[3] ?? "1000,10000,100000")
  .split(",")
  .filter(Boolean)
  .map(Number);
const server = await serveDist(outDir);
const browser = await launchBrowser();
const page = await browser.context.newPage();
await page.goto(`${server.url}/index.html`);
await page.waitForFunction(() => "benchTime" in window);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(
  "rows     chart ms   floor ms   ratio of pairs: median   least   (rows and ΔT alone ms)",
);
for (const rows of sizes) {
  const chart = [];
  const floor = [];
  const shared = [];
  await page.evaluate((n) => window.benchTime("chart", n), rows); // warm-up
  for (let i = 0; i < repeats; i++) {
    chart.push(await page.evaluate((n) => window.benchTime("chart", n), rows));
    floor.push(await page.evaluate((n) => window.benchTime("floor", n), rows));
    shared.push(await page.evaluate((n) => window.benchTime("rows", n), rows));
  }
  // each chart run against the floor run right after it, so a busy spell weighs on both
  const ratios = chart.map((c, i) => c / floor[i]);
  const ms = (xs) => median(xs).toFixed(1).padStart(8);
  const ratio = (r) => r.toFixed(2);
  console.log(
    `${String(rows).padEnd(8)} ${ms(chart)}   ${ms(floor)}   ${ratio(median(ratios)).padStart(22)}   ${ratio(Math.min(...ratios)).padStart(5)}   ${median(shared).toFixed(1)}`,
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
