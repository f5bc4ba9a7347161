import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// One page, one script module and one stylesheet under /assets/, and the icon at the root:
// the desktop program embeds exactly these files.
export default defineConfig({
  plugins: [react()],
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
        inlineDynamicImports: true,
      },
    },
  },
  server: { port: 5173, strictPort: true },
  test: {
    environment: 'jsdom',
    include: ['{client,api,components,pages,styles}/**/*.test.{ts,tsx}', '*.test.{ts,tsx}'],
  },
});
