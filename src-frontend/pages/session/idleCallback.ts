// WebKitGTK has no requestIdleCallback: there the timer is the path that runs.
export const IDLE_FALLBACK_MS = 200;

/** Runs the callback when the browser is idle; answers the clean-up. */
export function scheduleIdle(callback: () => void): () => void {
  const idle = (globalThis as { requestIdleCallback?: (cb: () => void) => number })
    .requestIdleCallback;
  if (typeof idle === 'function') {
    const handle = idle(callback);
    return () =>
      (globalThis as unknown as { cancelIdleCallback: (h: number) => void }).cancelIdleCallback(
        handle,
      );
  }
  setTimeout(callback, IDLE_FALLBACK_MS);
  // The fallback timer is left to run: a prefetch that starts late still warms the cache.
  return () => {};
}
