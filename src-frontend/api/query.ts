// Query strings of the service's requests: keys in the caller's order, each only when it has a
// value, values form-encoded (a blank becomes "+").
import { encodePathSegment } from '../client/paths';

export type QueryValue = string | number | boolean | null | undefined;

/** Text values count when non-empty, numbers when not null; booleans only when true. */
export function hasValue(value: QueryValue): value is string | number | true {
  if (value === undefined || value === null || value === false) return false;
  if (typeof value === 'string') return value !== '';
  if (typeof value === 'number') return !Number.isNaN(value);
  return true;
}

/** "?a=1&b=x+y" from the pairs that have a value, or "" when none has. */
export function formQuery(pairs: Array<[string, QueryValue]>): string {
  const params = new URLSearchParams();
  for (const [key, value] of pairs) if (hasValue(value)) params.append(key, String(value));
  const text = params.toString();
  return text ? `?${text}` : '';
}

/** "?key=" with the value percent-encoded ("%20" for a blank), or "" without a value. */
export function encodedQuery(key: string, value: string | null | undefined): string {
  return value ? `?${key}=${encodePathSegment(value)}` : '';
}
