#!/usr/bin/env node
// The page bundle's script and stylesheet sizes, raw and Brotli-compressed (quality 11, as the
// program embeds them): every file, then the script loaded before sign-in (the page's module
// script and what it imports statically) against everything, with a note when a script carries
// react-router's development build.
//   node bench/page_bundle/bundle_size.mjs [src-frontend/dist]
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(
  process.argv[2] ?? path.join(here, "../../src-frontend/dist"),
);
const assets = path.join(dist, "assets");
const brotli = (bytes) =>
  zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;
const kib = (n) => (n / 1024).toFixed(1).padStart(8) + " KiB";
const bytesText = (n) => String(n).padStart(9) + " B";
const line = (label, raw, packed) =>
  console.log(
    `${label.padEnd(34)} raw ${kib(raw)} ${bytesText(raw)}   brotli ${kib(packed)} ${bytesText(packed)}`,
  );

const files = new Map();
for (const name of fs.readdirSync(assets).sort()) {
  if (!/\.(js|css)$/.test(name)) continue;
  const bytes = fs.readFileSync(path.join(assets, name));
  files.set(name, { bytes, packed: brotli(bytes) });
}

// Static imports only: `import(...)` calls are the parts fetched when first shown.
const staticImports = (source) =>
  [
    ...source.matchAll(
      /(?:^|[;}\n])\s*import\s*(?:[\w$*{}\s,]+from\s*)?["'`]\.\/([^"'`]+\.js)["'`]/g,
    ),
  ].map((m) => m[1]);
const shell = fs.readFileSync(path.join(dist, "index.html"), "utf8");
const firstLoad = new Set();
const pending = [
  ...shell.matchAll(/<script type="module"[^>]*src="\/assets\/([^"]+)"/g),
].map((m) => m[1]);
while (pending.length > 0) {
  const name = pending.pop();
  if (firstLoad.has(name) || !files.has(name)) continue;
  firstLoad.add(name);
  pending.push(...staticImports(files.get(name).bytes.toString("utf8")));
}

const sum = (names) =>
  names.reduce(
    (acc, name) => [
      acc[0] + files.get(name).bytes.length,
      acc[1] + files.get(name).packed,
    ],
    [0, 0],
  );
for (const [name, { bytes, packed }] of files) {
  line(
    name + (firstLoad.has(name) ? " (first load)" : ""),
    bytes.length,
    packed,
  );
  // A warning text react-router keeps only in its development build.
  if (name.endsWith(".js") && bytes.includes("No routes matched location"))
    console.log("  carries react-router development code");
}
const scripts = [...files.keys()].filter((name) => name.endsWith(".js"));
const styles = [...files.keys()].filter((name) => name.endsWith(".css"));
const first = sum([...firstLoad]);
const every = sum(scripts);
line("script before sign-in", ...first);
line("script, every part", ...every);
line("script + stylesheet, every part", ...sum([...scripts, ...styles]));
console.log(
  `before sign-in / every part: raw ${(first[0] / every[0]).toFixed(3)}, brotli ${(first[1] / every[1]).toFixed(3)}`,
);
