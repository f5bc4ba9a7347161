// Outside values (ids, names) become single path segments, never path syntax.

/** Percent-encodes one path segment, so "a/b?c" cannot change which resource is asked for. */
export function encodePathSegment(value: string | number): string {
  return encodeURIComponent(String(value));
}

/** Tagged template for request paths: every interpolated value is encoded as one segment. */
export function apiPath(strings: TemplateStringsArray, ...values: Array<string | number>): string {
  let out = strings[0];
  values.forEach((value, i) => {
    out += encodePathSegment(value) + strings[i + 1];
  });
  return out;
}
