"""Single-precision arithmetic for the expected-value scripts: every operation is done in double
and rounded to float, which gives the correctly rounded float result of +, -, *, / and sqrt."""
import math
import struct


def f32(x):
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def bits(x):
    return struct.unpack('<I', struct.pack('<f', f32(x)))[0]


def from_bits(b):
    return struct.unpack('<f', struct.pack('<I', b))[0]


def add(a, b):
    return f32(a + b)


def sub(a, b):
    return f32(a - b)


def mul(a, b):
    if (math.isinf(a) and b == 0) or (math.isinf(b) and a == 0):
        return math.nan
    return f32(a * b)


def div(a, b):
    if b == 0:
        if a == 0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * (1 if math.copysign(1, b) > 0 else -1)
    if math.isinf(a) and math.isinf(b):
        return math.nan
    return f32(a / b)


def sqrt(a):
    return f32(math.sqrt(a))


def cpp_floats(values):
    return ', '.join('0x%08Xu' % bits(v) for v in values)
