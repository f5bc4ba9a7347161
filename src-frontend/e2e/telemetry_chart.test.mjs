// The telemetry chart alone in Chromium: how often its lines' paths are written into the page.
// A line whose path is built before the chart has laid itself out is built again, so each
// drawing is counted here: path elements inserted and path strings replaced.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { MOUNT_PAGE } from './support/build-test-bundle.mjs';
import { startWorld, waitFor } from './support/harness.mjs';

const CURVE = '#chart .recharts-line-curve';

let world;
before(async () => {
  world = await startWorld();
  await world.goto(MOUNT_PAGE);
  await world.page.waitForFunction(() => typeof window.__chart === 'object');
  // Counts each path element once, however often it is moved, and each new path string.
  await world.page.evaluate(() => {
    const counts = { inserted: 0, rewritten: 0 };
    const seen = new WeakSet();
    new MutationObserver((records) => {
      for (const r of records) {
        if (r.type === 'attributes') {
          if (r.target.classList.contains('recharts-line-curve')) counts.rewritten += 1;
          continue;
        }
        for (const node of r.addedNodes) {
          if (!(node instanceof Element)) continue;
          const curves = [...node.querySelectorAll('.recharts-line-curve')];
          if (node.matches('.recharts-line-curve')) curves.push(node);
          for (const curve of curves)
            if (!seen.has(curve)) {
              seen.add(curve);
              counts.inserted += 1;
            }
        }
      }
    }).observe(document.getElementById('chart'), {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ['d'],
    });
    window.__takeCounts = () => {
      const taken = { ...counts };
      counts.inserted = 0;
      counts.rewritten = 0;
      return taken;
    };
  });
});
after(() => world.close());

const page = () => world.page;
const frames = () =>
  page().evaluate(
    () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(null)))),
  );
/** What the chart wrote since the last call, once `lines` paths are drawn and two frames passed. */
async function writes(lines) {
  await waitFor(async () => (await page().$$(`${CURVE}[d]`)).length === lines);
  await frames();
  return page().evaluate(() => window.__takeCounts());
}

describe('telemetry chart lines in Chromium', () => {
  test('each line is written once per new rows, and not again when drawn again or hovered', async () => {
    const draw = (spec) => page().evaluate((s) => window.__chart.draw(s), spec);
    const three = ['speed', 'rpm', 'throttle_pct'];
    // 3 channels: 3 session lines, 3 benchmark lines, and ΔT in the chart below
    await draw({ channels: three, rows: 2000, seed: 1, benchmark: true });
    assert.deepEqual(await writes(7), { inserted: 7, rewritten: 0 });
    assert.ok(await page().$('#chart .delta-subchart .recharts-line-curve'));

    await page().evaluate(() => window.__chart.redraw());
    assert.deepEqual(await writes(7), { inserted: 0, rewritten: 0 }, 'drawn again');

    const surface = await page().$('#chart .chart-container .recharts-wrapper');
    await surface.scrollIntoViewIfNeeded();
    const box = await surface.boundingBox();
    for (let i = 1; i <= 5; i++)
      await page().mouse.move(box.x + (box.width * i) / 6, box.y + box.height / 2);
    await page().waitForSelector('#chart .chart-tooltip');
    assert.deepEqual(await writes(7), { inserted: 0, rewritten: 0 }, 'hovered');
    await page().mouse.move(0, 0);

    // the next selection with the chart in place: other rows, then one channel less (ΔT inline)
    await draw({ channels: three, rows: 1500, seed: 2, benchmark: true });
    assert.deepEqual(await writes(7), { inserted: 7, rewritten: 0 }, 'other rows');
    await draw({ channels: three.slice(0, 2), rows: 1500, seed: 3, benchmark: true });
    assert.deepEqual(await writes(5), { inserted: 5, rewritten: 0 }, 'ΔT inline');
    assert.equal(await page().$('#chart .delta-subchart'), null);
  });

  test('each channel keeps its own labelled axis when another is taken away', async () => {
    const draw = (spec) => page().evaluate((s) => window.__chart.draw(s), spec);
    const axes = () =>
      page().evaluate(() => {
        const chart = document.querySelector('#chart .chart-container');
        return {
          titles: [...chart.querySelectorAll('.recharts-label')].map((l) => l.textContent).sort(),
          scaled: [...chart.querySelectorAll('.recharts-yAxis')].map(
            (axis) => axis.querySelectorAll('.recharts-cartesian-axis-tick').length > 0,
          ),
        };
      });
    await draw({
      channels: ['speed', 'rpm', 'throttle_pct'],
      rows: 500,
      seed: 4,
      benchmark: false,
    });
    await writes(3);
    await draw({ channels: ['rpm', 'throttle_pct'], rows: 500, seed: 4, benchmark: false });
    await writes(2);
    await waitFor(async () => (await axes()).scaled.length === 2);
    assert.deepEqual(await axes(), {
      titles: ['Distance in scope (m)', 'rpm ()', 'throttle_pct ()'],
      scaled: [true, true],
    });
  });
});
