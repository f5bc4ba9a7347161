#!/usr/bin/env python3
"""Writes the expected results of raw-sample conversions as a C++ table.

Each case is a data type, the raw sample bytes, the unit's scale and offset, and what the
converter must answer: the single-precision result of ToFloat as its bit pattern, whether
ConvertToFloat reports a plain value, and the double result of ToDouble. Single precision is
modelled with struct's 'f' format (every operation rounded to float, as the converter computes)
and half precision with its 'e' format, so the numbers do not come from the code under test.
Usage: expected_values.py OUTPUT
"""
import math
import struct
import sys


def f32(x):
    # IEEE rounding to single precision; beyond the largest float it gives an infinity.
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def f32_bits(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]


def half(bits):
    return struct.unpack('<e', struct.pack('<H', bits))[0]


SCALES = [(1.0, 0.0), (f32(0.1), 0.0), (f32(1.8), 32.0), (f32(0.001), f32(-5.5)), (f32(14.5038), 0.0)]
SPECIAL16 = {0xCFFD: 8, 0xCFFE: 2, 0xCFFF: 4}
SPECIAL32 = {0xFFFFCFFD: 8, 0xFFFFCFFE: 2, 0xFFFFCFFF: 4}

cases = []  # (comment, type, raw bytes, scale, offset, float result, flags, double result)


def linear(raw, s, o):
    return f32(f32(f32(raw) * s) + o)


def add(note, dtype, raw, s, o, value, flags, double=None):
    cases.append((note, dtype, raw, s, o, f32(value), flags, f32(value) if double is None else double))


for s, o in SCALES:
    for r in [0, 1, -1, 123456789, -12292, 2147483647, -2147483648, 0xFFFFCFFD, 0xFFFFCFFE, 0xFFFFCFFF]:
        u = r & 0xFFFFFFFF
        raw = struct.pack('<I', u)
        signed = struct.unpack('<i', raw)[0]
        for dtype in (0, 12, 21, 24, 32):  # signed 32-bit and the types that convert like it
            fl = SPECIAL32.get(u, 0)
            add('i32 %d' % signed, dtype, raw, s, o, 0.0 if fl else linear(signed, s, o), fl)
        fl = SPECIAL32.get(u, 0)
        add('u32 %d' % u, 3, raw, s, o, 0.0 if fl else f32(u * s + o), fl)  # double, then float
    for r in [0, 1, 0xFFFF, 0x7FFF, 0x8000, 0xCFFC, 0xCFFD, 0xCFFE, 0xCFFF, 40000]:
        raw = struct.pack('<H', r)
        signed = struct.unpack('<h', raw)[0]
        fl = SPECIAL16.get(r, 0)
        add('i16 %d' % signed, 1, raw, s, o, 0.0 if fl else linear(signed, s, o), fl)
        add('u16 %d' % r, 4, raw, s, o, 0.0 if fl else linear(r, s, o), fl)
        # gear: no scale, never below -10, special codes give -10
        add('gear %d' % signed, 11, raw, s, o, -10.0 if fl else max(signed, -10), fl)
        # text-carrying 16-bit sample on a code that is no gear code: the plain i16
        add('i16 with text %d' % signed, 16, raw + b'\0' * 30, s, o, signed, 0)
        # half precision: 0x7C00 and 0xFC00 are the reserved codes, everything else decodes
        hf = {0x7C00: 12, 0xFC00: 2}.get(r, 0)
        add('half 0x%04X' % r, 20, raw, s, o, 0.0 if hf else linear(half(r), s, o), hf)
    for r in [0x0001, 0x03FF, 0x0400, 0x3C00, 0xC000, 0x7BFF, 0xFBFF, 0x8000, 0x3555, 0x7E00, 0x7C00, 0xFC00]:
        hf = {0x7C00: 12, 0xFC00: 2}.get(r, 0)
        add('half 0x%04X' % r, 20, struct.pack('<H', r), s, o, 0.0 if hf else linear(half(r), s, o), hf)
    for r in [0, 127, -128, -1, 5]:
        raw = struct.pack('<b', r)
        add('i8 %d' % r, 2, raw, s, o, linear(r, s, o), 0)
        add('u8 %d' % (r & 0xFF), 5, raw, s, o, linear(r & 0xFF, s, o), 0)
    for bits in [0x00, 0x81, 0xFF, 0x12, 0x80, 0x01]:
        number = int(''.join(str(b) for b in range(1, 9) if bits & (1 << (b - 1))) or '0')
        add('bit set 0x%02X' % bits, 13, bytes([bits]), s, o, linear(number, s, o), 0)
    for v in [1.5, -0.1, 3.4e38, 1e-45, -2.75, float('nan'), float('inf'), float('-inf')]:
        raw = struct.pack('<f', v)
        fv = f32(v)
        fl = 8 if math.isnan(fv) else 4 if math.isinf(fv) else 0
        add('f32 %r' % v, 6, raw, s, o, 0.0 if fl else f32(f32(fv * s) + o), fl)
    for v in [1.5, -0.1, 123456.789012345, 1e300, -1e-300, 45.1234567, float('nan'), float('inf')]:
        raw = struct.pack('<d', v)
        fl = 8 if math.isnan(v) else 4 if math.isinf(v) else 0
        fvalue = 0.0 if fl else f32(f32(f32(v) * s) + o)
        add('f64 %r' % v, 40, raw, s, o, fvalue, fl, 0.0 if fl else v * s + o)

# GPS fix records: speed in km/h from the ECEF velocity when the fix is valid and has 4 or more
# satellites.
for s, o in SCALES[:3]:
    for gps_fix, sats, vel in [(3, 6, (300, 400, 0)), (3, 3, (300, 400, 0)), (0, 9, (300, 400, 0)),
                               (5, 9, (300, 400, 0)), (4, 4, (-1234, 5678, -91)), (2, 12, (2000, 0, 0))]:
        rec = bytearray(56)
        rec[14] = gps_fix
        rec[51] = sats
        struct.pack_into('<iii', rec, 32, *vel)
        valid = 1 <= gps_fix <= 4 and sats >= 4
        speed = f32(math.sqrt(sum(c * c for c in vel)) * 0.036 * s + o) if valid else 0.0
        add('fix %d sats %d' % (gps_fix, sats), 8, bytes(rec), s, o, speed, 0)

with open(sys.argv[1], 'w') as out:
    out.write('// Generated by expected_values.py; do not edit.\n')
    for note, dtype, raw, s, o, value, flags, double in cases:
        raw_text = ', '.join('0x%02X' % b for b in raw)
        if math.isnan(double):
            double_text = 'std::numeric_limits<double>::quiet_NaN()'
        else:
            double_text = repr(double) if math.isfinite(double) else ('INFINITY' if double > 0 else '-INFINITY')
        out.write('{"%s", %d, {%s}, %sf, %sf, 0x%08Xu, %d, %s},\n' %
                  (note, dtype, raw_text, repr(s), repr(o), f32_bits(value), flags, double_text))
    out.write('// %d cases\n' % len(cases))
