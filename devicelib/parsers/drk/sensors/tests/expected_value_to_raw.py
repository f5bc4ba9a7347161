#!/usr/bin/env python3
"""Writes the expected results of the value-to-raw conversion of early DRK files as a C++ table:
per sensor type, parameters and unit systems, the raw samples, the type code, the measure kind
and the parameters afterwards. Single precision operation by operation (float32.py), apart from
the code under test.
Usage: expected_value_to_raw.py OUTPUT
"""
import math
import sys

from float32 import f32, bits, add, sub, mul, div

KINDS = {0: 4, 1: 3, 38: 3, 93: 3, 5: 2, 67: 5, 77: 7, 52: 6, 53: 6, 72: 6, 73: 6, 74: 6, 89: 6}
METRIC = {'mm': 1.0, 'pressure': 1.0, 'tscale': 1.0, 'toffset': 0.0, 'kmh': 1.0}
IMPERIAL = {'mm': 25.4, 'pressure': 14.5039, 'tscale': 1.8, 'toffset': 32.0, 'kmh': 1.609344}


def to_raw(v):
    if not math.isfinite(v) or not (-2147483648.0 < v < 2147483648.0):
        return 0
    i = int(v) & 0xFFFF  # int() truncates toward zero
    return i - 0x10000 if i >= 0x8000 else i


def value_to_raw(t, values, p, units):
    p = [f32(x) for x in p]
    u = {k: f32(v) for k, v in units.items()}
    t = {54: 82, 56: 84}.get(t, t)
    kind = KINDS.get(t, 1)

    def linear(step, retype):
        nonlocal t, kind
        if retype:
            t, kind = 70, 1
        p[:] = [f32(step), 0.0, 0.0, 0.0, 0.0]
        return [to_raw(div(v, f32(step))) for v in values]

    if t in (0, 998):
        raw = [to_raw(v) for v in values]
    elif t == 1:
        raw = [to_raw(mul(v, 10.0)) for v in values]
    elif t in (5, 14, 57):
        raw = linear(0.1, True)
    elif t in (7, 30, 55, 59, 60, 61):
        raw = linear(0.01, True)
    elif t in (12, 52, 53, 58):
        raw = linear(0.001, True)
    elif t == 8:
        raw = []
        for v in values:
            w = mul(v, u['mm'])
            if w >= 0:
                r = 0.0 if p[4] == 0 else add(div(mul(sub(p[3], p[0]), w), p[4]), p[0])
            else:
                r = 0.0 if p[2] == 0 else add(div(mul(sub(p[1], p[0]), w), p[2]), p[0])
            raw.append(to_raw(r))
    elif t == 9:
        raw = [to_raw(add(div(mul(mul(u['pressure'], v), p[2]), p[1]), p[0])) for v in values]
    elif t in (10, 78, 198):
        raw = [to_raw(add(mul(v, 437.0), p[0])) for v in values]
    elif t in (11, 79):
        raw = [to_raw(sub(p[0], mul(v, 437.0))) for v in values]
    elif t == 17:
        raw = [to_raw(div(mul(v, 4096.0), 5.0)) for v in values]
    elif t == 18:
        raw = [to_raw(div(mul(v, 4096.0), 50.0)) for v in values]
    elif t == 38:
        raw = []
        for v in values:
            e = div(div(v, u['kmh']), mul(p[3], f32(50.399998)))
            raw.append(to_raw(add(div(mul(mul(e, e), sub(p[1], p[0])), p[2]), p[0])))
    elif t == 42:
        raw = [to_raw(add(div(mul(v, f32(0.028082998)), f32(0.0012207031)), p[0])) for v in values]
    elif t == 45:
        raw = [to_raw(div(mul(mul(add(div(sub(v, u['toffset']), u['tscale']), f32(273.15)), f32(0.01)), 4096.0),
                          5.0)) for v in values]
    elif t == 46:
        raw = [to_raw(div(mul(v, 4096.0), 500.0)) for v in values]
    elif t == 68:
        raw = [to_raw(div(mul(v, 4096.0), 22.5)) for v in values]
    elif t == 999:
        if p[1] == p[0]:
            raw = [0 for _ in values]
        else:
            raw = [to_raw(div(mul(sub(v, p[0]), 65535.0), sub(p[1], p[0]))) for v in values]
    else:
        raw = linear(0.01, False)
    return raw, t, kind, p


VALUES = [f32(x) for x in [0, 1, -1, 0.5, -0.5, 12.345, 99.99, -273.15, 300, 700, 70000, -70000, 1e9, -1e12, 3e38,
                           math.inf, -math.inf, math.nan, 2147483520, -2147483648]]
TYPES = [0, 1, 5, 14, 57, 7, 30, 55, 59, 60, 61, 12, 52, 53, 58, 8, 9, 10, 78, 198, 11, 79, 17, 18, 38, 42, 45,
         46, 68, 998, 999, 54, 56, 70, 84, 93, 77, 67, 72, 89, 3, 1000]
PARAMS = [[0, 0, 0, 0, 0], [100, 2, 2100, 25, 4], [2000, 1000, -40, 3000, 60], [5, 5, 3, 1.5, 0],
          [-10, 30, 0, 0, 0]]

cases = []
for t in TYPES:
    for p in PARAMS:
        for system, units in (('metric', METRIC), ('imperial', IMPERIAL)):
            raw, nt, kind, np_ = value_to_raw(t, VALUES, p, units)
            cases.append((t, p, system == 'imperial', raw, nt, kind, np_))

with open(sys.argv[1], 'w') as f:
    f.write('// Written by expected_value_to_raw.py; do not edit.\n')
    f.write('const uint32_t kValues[] = {%s};\n' % ', '.join('0x%08Xu' % bits(v) for v in VALUES))
    f.write('const ValueToRawCase kValueToRawCases[] = {\n')
    for t, p, imperial, raw, nt, kind, np_ in cases:
        f.write('    {%d, {%s}, %s, {%s}, %d, %d, {%s}},\n' % (
            t, ', '.join('0x%08Xu' % bits(x) for x in p), 'true' if imperial else 'false',
            ', '.join(map(str, raw)), nt, kind, ', '.join('0x%08Xu' % bits(x) for x in np_)))
    f.write('};\n')
