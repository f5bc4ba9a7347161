import { describe, expect, it } from 'vitest';
import { apiPath, encodePathSegment } from './paths';

describe('request paths', () => {
  it.each([
    ['42', '42'],
    ['a/b', 'a%2Fb'],
    ['../admin', '..%2Fadmin'],
    ['x?y=1#z', 'x%3Fy%3D1%23z'],
    ['tür 1', 't%C3%BCr%201'],
  ])('encodes %j as one segment %j', (value, encoded) => {
    expect(encodePathSegment(value)).toBe(encoded);
  });

  it('encodes every interpolated value and leaves the literal parts alone', () => {
    expect(apiPath`/telemetry/sessions/${'s/1'}/laps/${3}`).toBe(
      '/telemetry/sessions/s%2F1/laps/3',
    );
  });
});
