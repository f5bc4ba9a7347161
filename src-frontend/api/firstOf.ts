// Several sources of one answer, tried in turn: the service keeps a stage only once it ran.

type Source<T> = () => Promise<T>;

/** The first source that does not fail; the last one's failure reaches the caller. */
export async function firstOf<T>(sources: Array<Source<T>>): Promise<T> {
  for (let i = 0; i < sources.length - 1; i++) {
    try {
      return await sources[i]();
    } catch {
      // the next source answers
    }
  }
  return sources[sources.length - 1]();
}
