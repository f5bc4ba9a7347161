#!/usr/bin/env python3
"""Writes the expected results of the DRK raw-sample conversions as a C++ table.

Each case is a sensor type, its five parameters, the unit's scale and offset, the raw samples and
the values the conversion must give, all as float bit patterns. The formulas are written here
again from the format description, in single precision operation by operation (float32.py), so
the numbers do not come from the code under test.
Usage: expected_conversions.py OUTPUT
"""
import math
import struct
import sys

from float32 import f32, bits, add, sub, mul, div, sqrt

VOLT = f32(0.001220703125)
MILLIVOLT = f32(1.220703125)
MARKER = -666.0

TABLES = {
    5: ([(0, 0), (132, 40), (268, 80), (403, 120), (667, 200), (1000, 300), (1343, 400), (1691, 500),
         (2040, 600), (2386, 700), (2726, 800), (3058, 900), (3381, 1000), (4001, 1200), (4293, 1300)], 'sign'),
    81: ([(2071, 12), (1716, 21), (1392, 31), (1103, 41), (848, 51), (655, 61), (511, 70), (389, 80),
          (338, 85), (289, 91), (263, 95), (241, 100)], None),
    82: ([(2200, 14), (1952, 20), (1730, 25), (1513, 30), (1147, 40), (999, 45), (856, 50), (742, 55),
          (634, 60), (548, 65), (471, 70), (409, 75), (353, 80), (309, 85), (268, 90)], None),
    83: ([(2634, 0), (2195, 10), (1767, 20), (1568, 25), (1383, 30), (1062, 40), (806, 50), (608, 60),
          (460, 70), (350, 80)], None),
    84: ([(1148, 0), (1673, 20), (2122, 40), (2572, 60), (2959, 80), (3321, 100)], '/10'),
    85: ([(3136, 0), (2989, 10), (2817, 20), (2579, 30), (2285, 40), (1990, 50), (1695, 60), (1399, 70),
          (1154, 80), (927, 90), (747, 100), (675, 104)], None),
    87: ([(1911, 544), (4058, 1039)], '/1000'),
    88: ([(1320, 14), (1171, 20), (1038, 25), (908, 30), (688, 40), (599, 45), (513, 50), (445, 55),
          (380, 60), (329, 65), (282, 70), (245, 75), (212, 80), (185, 85), (161, 90)], None),
    94: ([(647, -70), (3891, 70)], '*0.001'),
    97: ([(724, -70), (3620, 70)], '*0.001'),
}


def no_data(r):
    return -32768 <= r <= -12289


def u(r):
    return float(r & 0xFFFF)


def finish(v, s, o):
    return add(mul(v, s), o)


def table_value(points, x):
    inc = points[1][0] > points[0][0]
    n = len(points)
    if (inc and x >= points[-1][0]) or (not inc and x <= points[-1][0]):
        i = n - 1
    else:
        i = 1
        while i < n - 1 and ((inc and not points[i][0] > x) or (not inc and not points[i][0] < x)):
            i += 1
    (xa, ya), (xb, yb) = points[i - 1], points[i]
    if xa == xb:
        return 0.0
    return add(mul(div(sub(xa, x), sub(xa, xb)), sub(yb, ya)), ya)


def table(t, r):
    points, step = TABLES[t]
    x = float(abs(r)) if step == 'sign' else float(r)
    g = add(table_value(points, x), f32(0.049))
    if step == 'sign':
        return -g if r < 0 else g
    if step == '/10':
        return div(g, 10.0)
    if step == '/1000':
        return div(g, 1000.0)
    if step == '*0.001':
        return mul(g, f32(0.001))
    return g


def quartic(c, x):
    x2 = mul(x, x)
    x3 = mul(x2, x)
    x4 = mul(x3, x)
    terms = [c[0], mul(c[1], x), mul(c[2], x2), mul(c[3], x3), mul(c[4], x4)]
    v = terms[0]
    for t in terms[1:]:
        v = add(v, t)
    return v


POLY = {  # c0..c4 of the voltage polynomials
    52: [-0.3501648, 1.4955662, -0.3378383, 0.1146052, -0.0105788],
    53: [-0.399594, 1.46812, 0.544192, -0.150724, 0.020045],
    55: [125.782, -58.3649, 8.83473, -0.104499, 0.0],
    59: [154.0259, -104.2671, 46.17218, -9.889624, 0.7854],
    60: [184.6464, -139.0944, 68.66177, -15.35789, 1.223773],
    61: [217.5816, -173.7124, 100.0006, -25.64879, 2.284663],
    89: [-0.1193169, 0.48277232, -0.0135828, 0.00542116, 0.0],
}


def lambda12(r):
    x = mul(float(r), MILLIVOLT)
    x2 = mul(x, x)
    if x < 120:
        return add(sub(f32(1.39803), mul(f32(0.00850618), x)), mul(f32(4.44224e-05), x2))
    if x < 740:
        return sub(add(f32(0.990601), mul(f32(0.000150707), x)), mul(f32(2.59702e-07), x2))
    return sub(sub(mul(f32(0.0124237), x), f32(3.36867)), mul(f32(8.88982e-06), x2))


def lambda58(r):
    # in double precision, each power once: v2 = v v, v3 = v2 v
    v = r * 0.001220703125
    v2 = v * v
    v3 = v2 * v
    if v <= 3:
        return f32(14.9779 * v - 4.94241 - 5.41755 * v2 + 0.864796 * v3)
    return f32(66.1258 - 29.3889 * v - 0.393661 * v2 + 1.48777 * v3)


def gear_points(p):
    raw = struct.pack('<5f', *p)
    return list(struct.unpack('<10H', raw))


def nearest(points, r, used):
    best = None
    for i in range(used):
        d = abs(r - points[i])
        if d < 10000 and (best is None or d < best[1]):
            best = (i, d)
    return best


def gear90(points, r):
    if r == 0:
        return 0
    if r > 4096:
        return 10
    n = nearest(points, r, 10)
    return n[0] if n else 0


def gears_with_hold(points, raws):
    used = 10
    while used > 0 and points[used - 1] == 9000:
        used -= 1
    above = below = 10000
    gear = 0
    out = []
    for r in raws:
        if r < 0:
            gear = 0
        else:
            n = nearest(points, r, used)
            if n:
                i, d = n
                if r > points[i]:
                    if i + 1 < used:
                        above = int((points[i + 1] - points[i]) / 4)
                    band = above
                else:
                    if i > 0:
                        below = int((points[i] - points[i - 1]) / 4)
                    band = below
                if band <= 0 or d <= band:
                    gear = i
        out.append(float(gear))
    return out


def convert(t, p, raws, s, o, extra):
    """The outputs and the unknown-type flag."""
    p = [f32(x) for x in p]
    s, o = f32(s), f32(o)

    def with_no_data(f, scale=s):
        return [0.0 if no_data(r) else finish(f(r), scale, o) for r in raws]

    def every(f):
        return [finish(f(r), s, o) for r in raws]

    def fill():
        return [o for _ in raws]

    if t == 0:
        scale = s
        if 0 <= p[3] <= 6 and 0 <= p[0] <= 6 and p[2] == MARKER:
            ratios = [1, 2, 3, 4, 6, 0.5, 5]
            scale = div(mul(s, ratios[int(p[0])]), ratios[int(p[3])])
        return with_no_data(u, scale), 0
    if t in (1, 93):
        scale = s
        if p[4] > 0 and p[3] > 0 and p[2] == MARKER:
            scale = mul(mul(s, div(p[1], p[4])), div(p[3], p[0]))
        return with_no_data(lambda r: div(u(r), 10.0), scale), 0
    if t in (7, 500):
        d = sub(p[2], p[0])
        if p[1] != 0:
            d = div(d, p[1])
        if d == 0:
            return fill(), 0
        return [0.0 if no_data(r) else add(div(mul(sub(r, p[0]), s), d), o) for r in raws], 0
    if t == 8:
        def two_sided(r):
            same = (r >= p[0] and p[3] >= p[0]) or (r < p[0] and p[3] <= p[0])
            den = sub(p[3], p[0]) if same else sub(p[1], p[0])
            if den == 0:
                return 0.0
            return mul(div(sub(r, p[0]), den), p[4] if same else p[2])
        return with_no_data(two_sided), 0
    if t in (10, 78, 198):
        return [0.0 if no_data(r) else add(div(mul(sub(r, p[0]), s), 437.0), o) for r in raws], 0
    if t in (11, 79):
        return [0.0 if no_data(r) else sub(o, div(mul(sub(r, p[0]), s), 437.0)) for r in raws], 0
    if t == 12:
        return with_no_data(lambda12), 0
    if t in (17, 72, 18, 73, 46, 74):
        volt = {17: VOLT, 72: VOLT, 18: f32(0.01220703125), 73: f32(0.01220703125)}.get(t, f32(0.1220703125))
        if p[2] == p[0]:
            return fill(), 0
        m = div(sub(p[3], p[1]), sub(p[2], p[0]))
        return with_no_data(lambda r: add(sub(p[1], mul(p[0], m)), mul(mul(r, volt), m))), 0
    if t in (19, 20, 70):
        return every(lambda r: mul(r, p[0])), 0
    if t == 30:
        if p[2] == 0:
            return fill(), 0
        k = mul(div(p[1], p[2]), s)
        return [0.0 if no_data(r) else add(mul(k, sub(r, p[0])), o) for r in raws], 0
    if t == 38:
        if p[2] == p[0]:
            return fill(), 0
        k = div(p[1], sub(p[2], p[0]))
        out = []
        for r in raws:
            if no_data(r):
                out.append(0.0)
                continue
            q = max(mul(sub(r, p[0]), k), 0.0)
            w = mul(mul(mul(sqrt(q), p[3]), f32(50.399998)), s)
            out.append(o if w < mul(15.0, s) else add(w, o))
        return out, 0
    if t == 42:
        k = div(mul(s, f32(0.0012207031)), f32(0.028082998))
        return [0.0 if no_data(r) else add(mul(sub(r, p[0]), k), o) for r in raws], 0
    if t == 45:
        return with_no_data(lambda r: sub(mul(sub(r, 2173.0), 0.125), 10.0)), 0
    if t in POLY:
        c = [f32(x) for x in POLY[t]]
        return with_no_data(lambda r: quartic(c, mul(r, VOLT))), 0
    if t == 58:
        return with_no_data(lambda58), 0
    if t == 67:
        return with_no_data(u), 0
    if t == 68:
        return with_no_data(lambda r: mul(mul(r, 22.5), f32(0.00024414062))), 0
    if t == 75:
        return with_no_data(lambda r: add(div(sub(1040.0, r), f32(4.9152)), 25.0)), 0
    if t == 76:
        return with_no_data(lambda r: mul(mul(r, f32(0.00024414062)), 12.25)), 0
    if t == 77:
        scale = s
        if p[2] == MARKER:
            scale = 0.0 if p[4] == 0 else div(mul(s, p[1]), p[4])
        return with_no_data(float, scale), 0
    if t in TABLES:
        return with_no_data(lambda r: table(t, r)), 0
    if t in (86, 98, 405, 413, 414, 1000):
        return with_no_data(lambda r: quartic(p, mul(r, MILLIVOLT))), 0
    if t == 90:
        points = gear_points(p)
        return every(lambda r: float(gear90(points, r))), 0
    if t == 91:
        return with_no_data(float), 0
    if t in (92, 95, 96):
        return with_no_data(lambda r: div(r, 10.0)), 0
    if t in (99, 104):
        return [finish(g, s, o) for g in gears_with_hold(gear_points(p), raws)], 0
    if t in (337, 338):
        if extra == 0:
            return every(u), 0
        if s == 0:
            return None, 0
        return [div(1.0, add(mul(r, s), o)) for r in raws], 0
    if t == 999:
        return every(lambda r: add(div(mul(u(r), sub(p[1], p[0])), 65535.0), p[0])), 0
    if t in (998, -1):
        return every(u), 0
    return every(u), 1


def gear_params(points):
    return list(struct.unpack('<5f', struct.pack('<10H', *points)))


GENERAL = [-32768, -20000, -12289, -12288, -1000, -268, -1, 0, 1, 7, 98, 99, 268, 350, 520, 606, 607, 760, 990,
           1000, 1148, 2195, 2634, 3000, 4096, 4097, 5000, 12345, 32767]
SCALES = [(1.0, 0.0), (1.8, 32.0), (0.62137, -1.5)]

PARAMS = {
    0: [[0, 0, 0, 0, 0], [4, 0, MARKER, 1, 0], [6.5, 0, MARKER, 1, 0], [2, 0, -665, 3, 0]],
    1: [[0, 0, 0, 0, 0], [4, 5, MARKER, 3, 2], [4, 5, MARKER, 0, 2]],
    7: [[100, 2, 2100, 0, 0], [100, 0, 2100, 0, 0], [100, 2, 100, 0, 0]],
    8: [[1000, 0, -50, 3000, 75], [1000, 1000, -50, 3000, 75], [1000, 0, -50, 1000, 75], [1000, 3000, 20, 0, 30]],
    10: [[2079, 0, 0, 0, 0]],
    11: [[2079, 0, 0, 0, 0]],
    17: [[0.5, 0, 4.5, 100, 0], [1, 1, 1, 1, 0]],
    19: [[0.25, 0, 0, 0, 0]],
    30: [[10, 3, 2, 0, 0], [10, 3, 0, 0, 0]],
    38: [[0, 1.02, 3621, 25, 0], [3621, 1.02, 3621, 25, 0], [100, 2, 1100, 0.5, 0]],
    42: [[2048, 0, 0, 0, 0]],
    77: [[0, 2, MARKER, 4, 0], [0, 2, MARKER, 0, 0], [0, 2, 0, 0, 0]],
    86: [[1, 0.5, 0.001, 1e-6, 1e-9], [1, 1, 1, 1, 1]],
    90: [gear_params([500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 9000, 9000]),
         gear_params([20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000])],
    99: [gear_params([500, 1000, 1500, 9000, 9000, 9000, 9000, 9000, 9000, 9000]),
         gear_params([3000, 2000, 1000, 9000, 9000, 9000, 9000, 9000, 9000, 9000]),
         gear_params([9000] * 10)],
    999: [[-10, 30, 0, 0, 0], [5, 5, 0, 0, 0]],
}
SAME_PARAMS = {93: 1, 500: 7, 78: 10, 198: 10, 79: 11, 72: 17, 18: 17, 73: 17, 46: 17, 74: 17, 20: 19, 70: 19,
               98: 86, 405: 86, 413: 86, 414: 86, 1000: 86, 104: 99}
PLAIN = [0.0, 0.0, 0.0, 0.0, 0.0]

TYPES = ([0, 1, 93, 5, 7, 500, 8, 10, 78, 198, 11, 79, 12, 17, 72, 18, 73, 46, 74, 19, 20, 70, 30, 38, 42, 45]
         + sorted(POLY) + [58, 67, 68, 75, 76, 77] + sorted(TABLES)
         + [86, 98, 405, 413, 414, 1000, 90, 91, 92, 95, 96, 99, 104, 337, 338, 998, 999, -1, 3, 2, 71, 3001])
TYPES = list(dict.fromkeys(TYPES))


def raws_for(t):
    raws = list(GENERAL)
    if t in TABLES:
        pts = [x for x, _ in TABLES[t][0]]
        raws += pts + [(a + b) // 2 for a, b in zip(pts, pts[1:])] + [pts[0] + 5, pts[0] - 5, pts[-1] + 5,
                                                                       pts[-1] - 5]
        if t == 5:
            raws += [-x for x in pts if x]
    if t in (99, 104):
        raws = [520, 760, 990, 1000, 1200, 1300, 1490, 1700, 20000, -5, 740, 1260, 0, 1800, 2600]
    return sorted(set(raws)) if t not in (99, 104) else raws


cases = []
for t in TYPES:
    for p in PARAMS.get(SAME_PARAMS.get(t, t), [PLAIN]):
        for s, o in SCALES:
            extras = [0, 1] if t in (337, 338) else [0]
            for extra in extras:
                raws = raws_for(t)
                out, unknown = convert(t, p, raws, s, o, extra)
                cases.append((t, p, s, o, extra, unknown, raws, out))
# Type 337 with a scale of 0 and extra set writes nothing.
cases.append((337, PLAIN, 0.0, 1.0, 1, 0, [1, 2, 3], None))



def polynomial(c, raws, s, o, mode, on, below, threshold):
    """ConvertPolynomialSamples: c0..c4 on the signed raw value, threshold, unit mode."""
    c = [f32(x) for x in c]
    s, o, threshold = f32(s), f32(o), f32(threshold)
    if mode != 0 and not (mode == 1 and s > 0):
        return [0.0 for _ in raws]
    out = []
    for r in raws:
        if no_data(r):
            out.append(0.0)
            continue
        v = quartic(c, float(r))
        if on and not (v < threshold if below else v > threshold):
            out.append(0.0)
            continue
        t = add(mul(v, s), o)
        out.append(t if mode == 0 else (0.0 if t == 0 else div(1.0, t)))
    return out


POLY_RAWS = [-32768, -12289, -12288, -500, -1, 0, 1, 2, 3, 10, 100, 2000, 4095, 32767]
poly_cases = []
for c in ([-2.22, 0.31, -1.189e-5, 1.6454e-9, 1.6037e-13], [760, 1.25, 0, 0, 0], [2.56, -0.01, 0, 0, 0],
          [-1, 1, 0, 0, 0], [0, 0.001, 0, 0, 0]):
    for s_, o_ in [(1.0, 0.0), (0.06, 0.0), (3.6, -2.0), (0.0, 1.0), (-1.0, 0.0)]:
        for mode in (0, 1, 2):
            for on, below, threshold in [(False, True, 0.0), (True, True, 2.5), (True, False, 0.5)]:
                poly_cases.append((c, s_, o_, mode, on, below, threshold,
                                   polynomial(c, POLY_RAWS, s_, o_, mode, on, below, threshold)))

with open(sys.argv[1], 'w') as f:
    f.write('// Written by expected_conversions.py; do not edit.\n')
    for i, (t, p, s, o, extra, unknown, raws, out) in enumerate(cases):
        f.write('const int16_t kRaw%d[] = {%s};\n' % (i, ', '.join(map(str, raws))))
        if out is not None:
            f.write('const uint32_t kOut%d[] = {%s};\n' % (i, ', '.join('0x%08Xu' % bits(v) for v in out)))
    f.write('const ConversionCase kConversionCases[] = {\n')
    for i, (t, p, s, o, extra, unknown, raws, out) in enumerate(cases):
        f.write('    {%d, {%s}, 0x%08Xu, 0x%08Xu, %d, %d, kRaw%d, %s},\n' % (
            t, ', '.join('0x%08Xu' % bits(x) for x in p), bits(s), bits(o), extra, unknown, i,
            ('kOut%d' % i) if out is not None else '{}'))
    f.write('};\n')
    f.write('const int16_t kPolyRaw[] = {%s};\n' % ', '.join(map(str, POLY_RAWS)))
    f.write('const PolynomialCase kPolynomialCases[] = {\n')
    for c, s_, o_, mode, on, below, threshold, out in poly_cases:
        f.write('    {{%s}, 0x%08Xu, 0x%08Xu, %d, {%s, %s, 0x%08Xu}, {%s}},\n' % (
            ', '.join('0x%08Xu' % bits(x) for x in c), bits(s_), bits(o_), mode, 'true' if on else 'false',
            'true' if below else 'false', bits(threshold), ', '.join('0x%08Xu' % bits(v) for v in out)))
    f.write('};\n')
