#!/usr/bin/env python3
"""Writes the expected results of the phase-compensated smoothing filter as a C++ table.

The FIR part comes from scipy.signal.lfilter over the single-precision kernel; the lag search
and the shift are written here again from the format description, in double precision. The
test compares within a small tolerance (the code works in single precision).
Usage: expected_smoothing.py OUTPUT
"""
import math
import random
import sys

import numpy as np
from scipy.signal import lfilter

from float32 import bits, f32

KERNEL = [0.00424066, 0.02649283, 0.017651847, -0.07147145, -0.03242356, 0.3044619, 0.53965306, 0.3044619,
          -0.03242356, -0.07147145, 0.017651847, 0.02649283, 0.00424066]
TAPS = 13


def smooth(x):
    n = len(x)
    if n < TAPS + 2:
        return list(x), -1
    c = np.array([f32(f32(k) / f32(1.0375574)) for k in KERNEL], dtype=np.float64)
    y = lfilter(c, [1.0], np.array(x, dtype=np.float64))
    w = list(x[:TAPS]) + [float(v) for v in y[TAPS:]]
    lag, best = -1, 0.0
    for f in range(TAPS):
        s = sum(w[j + f] * x[j] for j in range(n - TAPS))
        if s > best:
            best, lag = s, f
    if lag >= 1:
        shifted = w[lag:]
        w = shifted + [shifted[-1]] * lag  # the last shifted sample repeated
    return w, lag


rng = random.Random(33)
series = {
    'fourteen samples stay': [f32(rng.uniform(-5, 5)) for _ in range(14)],
    'fifteen samples filter': [f32(rng.uniform(-5, 5)) for _ in range(15)],
    'constant': [f32(7.25)] * 50,
    'all zero': [0.0] * 40,
    'noisy sine': [f32(10 * math.sin(i / 9.0) + rng.gauss(0, 1)) for i in range(300)],
    'step': [0.0] * 60 + [f32(100.0)] * 60,
    'ramp': [f32(0.5 * i) for i in range(80)],
    'speed trace': [f32(120 + 40 * math.sin(i / 25.0) + rng.gauss(0, 3)) for i in range(1000)],
    # Longer than the code's blocks of 4096, ending within a block.
    'long trace': [f32(80 + 30 * math.sin(i / 40.0) + rng.gauss(0, 2)) for i in range(2 * 4096 + 37)],
}

with open(sys.argv[1], 'w') as f:
    f.write('// Written by expected_smoothing.py; do not edit.\n')
    names = []
    for i, (name, x) in enumerate(series.items()):
        out, lag = smooth(x)
        f.write('const uint32_t kSmoothIn%d[] = {%s};\n' % (i, ', '.join('0x%08Xu' % bits(v) for v in x)))
        f.write('const uint32_t kSmoothOut%d[] = {%s};\n' % (i, ', '.join('0x%08Xu' % bits(v) for v in out)))
        names.append((name, i, lag))
    f.write('const SmoothingCase kSmoothingCases[] = {\n')
    for name, i, lag in names:
        f.write('    {"%s", %d, kSmoothIn%d, kSmoothOut%d},\n' % (name, lag, i, i))
    f.write('};\n')
