#!/usr/bin/env python3
"""Cross-checks the two boost filters against scipy in float32: the first stage elementwise,
the 50-tap FIR with scipy.signal.lfilter and the 50-sample mean with lfilter over ones, each
then moved earlier by its delay; every output sample within 1 ulp of the reference."""
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np
from scipy.signal import lfilter

W = np.array([
    0.0003723537, 0.00071548624, 0.0008724034, 0.0013691748, 0.002080577, 0.0029675541,
    0.00403538, 0.0053072697, 0.0068086437, 0.008558468, 0.010565056, 0.012824534,
    0.015320778, 0.01802608, 0.020902162, 0.023901321, 0.026967704, 0.03003871,
    0.033046577, 0.0359202, 0.038587205, 0.040976226, 0.043019373, 0.044654746,
    0.04582894, 0.046499334, 0.046636153, 0.04622403, 0.045263115, 0.04376953,
    0.04177524, 0.039327223, 0.036486022, 0.033323757, 0.029921606, 0.026366934,
    0.02275017, 0.019161565, 0.01568799, 0.012409875, 0.009398481, 0.0067135333,
    0.004401378, 0.0024936865, 0.0010067673, -0.000058513833, -0.0007162081, -0.0009941976,
    -0.00093260675, -0.0005817915], dtype=np.float32)


def first_stage(x):
    y = x.copy()
    y[1:] = x[:-1] + np.float32(0.1) * (x[1:] - x[:-1])
    return y


def shift(z, by):
    n = len(z)
    z = z.copy()
    z[:n - by] = z[by:]
    z[n - by:] = z[n - by]
    return z


def reference_fir(y):
    # lfilter's output j sums b[k] y[j-k]; the filter's sample i sums w[m] y[i-50+m], which is
    # lfilter with the coefficients reversed, one sample later.
    out = lfilter(W[::-1].copy(), np.float32(1), y).astype(np.float32)
    z = y.copy()
    z[50:] = out[49:-1]
    return shift(z, 23)


def reference_average(y):
    n = len(y)
    sums = lfilter(np.ones(50, dtype=np.float32), np.float32(1), y).astype(np.float32)
    z = np.empty_like(y)
    counts = np.minimum(np.arange(n) + 1, 50).astype(np.float32)
    z[:] = sums / counts
    z[0] = y[0]
    return shift(z, 24)


def ulps(a, b):
    ia = a.view(np.int32).astype(np.int64)
    ib = b.view(np.int32).astype(np.int64)
    ia = np.where(ia < 0, -(ia & 0x7FFFFFFF), ia)
    ib = np.where(ib < 0, -(ib & 0x7FFFFFFF), ib)
    return np.abs(ia - ib)


def main():
    dump = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([dump, folder], check=True)
        worst = {}
        for name, reference in (("fir", reference_fir), ("average", reference_average)):
            data = np.fromfile(Path(folder) / f"{name}.f32", dtype="<f4").reshape(3, -1)
            x, y, z = data
            if not np.array_equal(y, first_stage(x)):
                print(f"{name}: first stage differs from the elementwise reference")
                return 1
            diff = ulps(z, reference(y))
            worst[name] = int(diff.max())
            if worst[name] > 1:
                i = int(diff.argmax())
                print(f"{name}: sample {i} is {worst[name]} ulp from scipy ({z[i]!r} against {reference(y)[i]!r})")
                return 1
        print("within 1 ulp of scipy:", ", ".join(f"{k} max {v} ulp" for k, v in worst.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
