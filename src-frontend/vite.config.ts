import { availableParallelism } from 'node:os';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

const TEST_ZONE_AND_LOCALE = { TZ: 'Europe/Rome', LANG: 'en_US.UTF-8', LC_ALL: 'en_US.UTF-8' };

// One page, its entry script module, the chunks it fetches when a part is first shown and one
// stylesheet under /assets/, and the icon at the root: the desktop program embeds every file
// under /assets/.
// The remote service's base address is a build setting; scripts/run.sh passes it as
// PACEWISE_API_BASE_URL, Vite's own spelling is VITE_API_BASE_URL.
// Tests get one time zone (not UTC, so UTC-against-local slips show) and one locale on every
// machine. Set here, before Vitest starts its workers, which read them when they start.
if (process.env.VITEST) Object.assign(process.env, TEST_ZONE_AND_LOCALE);

const apiBaseUrl = process.env.VITE_API_BASE_URL || process.env.PACEWISE_API_BASE_URL || '';

// react-router's exports map names only its development build for the conditions Vite resolves
// with (its dev warnings switched on); a production build takes the production files instead.
const reactRouterProduction = fileURLToPath(
  new URL('./node_modules/react-router/dist/production/index.mjs', import.meta.url),
);

export default defineConfig(({ mode }) => ({
  plugins: [react()],
  resolve:
    mode === 'production'
      ? { alias: [{ find: /^react-router$/, replacement: reactRouterProduction }] }
      : {},
  define: { 'import.meta.env.VITE_API_BASE_URL': JSON.stringify(apiBaseUrl) },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 4096,
    assetsInlineLimit: 100_000_000,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  server: { port: 5173, strictPort: true },
  test: {
    // Files that need a DOM say so with a `@vitest-environment jsdom` comment at their top.
    environment: 'node',
    setupFiles: ['./test-setup.ts'],
    include: ['{client,api,components,pages,styles}/**/*.test.{ts,tsx}', '*.test.{ts,tsx}'],
    // Tests wait for what they need; the limit only ends one that hangs, and a loaded machine
    // takes far longer than the default five seconds over a rendered component.
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // Each test file starts a worker, and a worker that has not started within the runner's fixed
    // limit fails the run; CTest runs this beside other suites, so half the cores is plenty.
    maxWorkers: Math.max(2, Math.floor(availableParallelism() / 2)),
  },
}));
