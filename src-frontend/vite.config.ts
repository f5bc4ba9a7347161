import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// One page, one script module and one stylesheet under /assets/, and the icon at the root:
// the desktop program embeds exactly these files.
// The remote service's base address is a build setting; scripts/run.sh passes it as
// PACEWISE_API_BASE_URL, Vite's own spelling is VITE_API_BASE_URL.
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
        chunkFileNames: 'assets/index-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
        codeSplitting: false,
      },
    },
  },
  server: { port: 5173, strictPort: true },
  test: {
    // Files that need a DOM say so with a `@vitest-environment jsdom` comment at their top.
    environment: 'node',
    include: ['{client,api,components,pages,styles}/**/*.test.{ts,tsx}', '*.test.{ts,tsx}'],
  },
}));
