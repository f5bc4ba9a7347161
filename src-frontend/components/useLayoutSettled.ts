import { useLayoutEffect, useState } from 'react';
import { flushSync } from 'react-dom';

/**
 * Whether the chart has finished laying itself out for `input`. After new rows the chart library
 * registers its axes and measures its legend in commits that follow one another synchronously,
 * each with a new plot area; a line drawn in any but the last is built again. This answers false
 * through those commits and true from the microtask after them, which still comes before paint.
 */
export function useLayoutSettled(input: unknown): boolean {
  const [settled, setSettled] = useState<unknown>(undefined);
  useLayoutEffect(() => {
    let current = true;
    queueMicrotask(() => {
      if (current) flushSync(() => setSettled(() => input));
    });
    return () => {
      current = false;
    };
  }, [input]);
  return settled === input;
}
