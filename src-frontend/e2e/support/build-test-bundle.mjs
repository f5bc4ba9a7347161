// Builds the page once more for the browser tests, with its service base address pointing at
// the host name that the tests map to the FakeTelemetryService.
import { build } from 'vite';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { TEST_API_BASE_URL } from './fakeBridge.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const TEST_BUNDLE_DIR = path.join(root, 'e2e/.bundle');
export const MOUNT_PAGE = '/mount/e2e/mount/index.html';

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.env.VITE_API_BASE_URL = TEST_API_BASE_URL;
  await build({ root, logLevel: 'warn', build: { outDir: TEST_BUNDLE_DIR, emptyOutDir: true } });
  // Components mounted alone, served beside the page under /mount/.
  await build({
    root,
    base: '/mount/',
    logLevel: 'warn',
    build: {
      outDir: path.join(TEST_BUNDLE_DIR, 'mount'),
      emptyOutDir: false,
      rollupOptions: { input: path.join(root, 'e2e/mount/index.html') },
    },
  });
}
