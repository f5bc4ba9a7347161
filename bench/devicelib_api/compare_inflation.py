#!/usr/bin/env python3
"""The library's inflation against a plain zlib inflate loop (256 KiB buffers, read/write) on
the same compressed stream, in one run. The two sides alternate (A B A B ...), so that both
see the same machine load, and the ratios (library / baseline) are printed per pair, with
their minimum and median.

    compare_inflation.py --tool <inflate_once> [--size-mb 100] [--pairs 7]
"""
import argparse
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import zlib


def logger_like_bytes(size):
    # Slowly changing little-endian samples with some noise, as channel data looks.
    rng = random.Random(1)
    samples = bytearray()
    block = []
    for i in range(0, size, 4):
        block.append((i // 64 + rng.randrange(8)) & 0xFFFFFFFF)
        if len(block) == 65536:
            samples += struct.pack(f"<{len(block)}I", *block)
            block = []
    if block:
        samples += struct.pack(f"<{len(block)}I", *block)
    return bytes(samples[:size])


def run(tool, side, source, destination):
    out = subprocess.run([tool, side, source, destination], check=True, capture_output=True, text=True)
    return float(out.stdout.strip())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--size-mb", type=int, default=100)
    parser.add_argument("--pairs", type=int, default=7)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="inflate-compare-")
    try:
        source = os.path.join(folder, "run.xrz")
        data = logger_like_bytes(args.size_mb * 1024 * 1024)
        with open(source, "wb") as f:
            f.write(zlib.compress(data, 6))
        del data
        destination = os.path.join(folder, "run.xrk")
        run(args.tool, "zlib-loop", source, destination)  # warm the caches once
        ratios = []
        for pair in range(args.pairs):
            # Which side goes first alternates too.
            order = ["library", "zlib-loop"] if pair % 2 == 0 else ["zlib-loop", "library"]
            times = {side: run(args.tool, side, source, destination) for side in order}
            ratio = times["library"] / times["zlib-loop"]
            ratios.append(ratio)
            print(f"pair {pair + 1}: library {times['library']:.3f} s, zlib loop {times['zlib-loop']:.3f} s, "
                  f"ratio {ratio:.3f}")
        print(f"inflation / zlib loop ({args.size_mb} MiB): min {min(ratios):.3f}, median {statistics.median(ratios):.3f}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
