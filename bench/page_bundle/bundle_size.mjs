#!/usr/bin/env node
// The page bundle's script and stylesheet sizes, raw and Brotli-compressed (quality 11, as the
// program embeds them), with a note when the script carries react-router's development build.
//   node bench/page_bundle/bundle_size.mjs [src-frontend/dist]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(process.argv[2] ?? path.join(here, '../../src-frontend/dist'));
const assets = path.join(dist, 'assets');
const brotli = (bytes) =>
  zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;
const kib = (n) => (n / 1024).toFixed(1).padStart(8) + ' KiB';

let total = 0;
let totalBrotli = 0;
for (const name of fs.readdirSync(assets).sort()) {
  if (!/\.(js|css)$/.test(name)) continue;
  const bytes = fs.readFileSync(path.join(assets, name));
  const packed = brotli(bytes);
  total += bytes.length;
  totalBrotli += packed;
  console.log(`${name.padEnd(28)} raw ${kib(bytes.length)}   brotli ${kib(packed)}`);
  // A warning text react-router keeps only in its development build.
  if (name.endsWith('.js') && bytes.includes('No routes matched location'))
    console.log('  carries react-router development code');
}
console.log(`${'script + stylesheet'.padEnd(28)} raw ${kib(total)}   brotli ${kib(totalBrotli)}`);
