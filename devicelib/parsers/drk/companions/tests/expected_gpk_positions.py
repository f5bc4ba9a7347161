#!/usr/bin/env python3
"""Writes the ".gpk" test's reference point and track positions as GeographicLib's CartConvert
computes them: the reference's ECEF position from its geodetic one, then each east-north-up
offset back to latitude and longitude."""
import subprocess
import sys

REFERENCE = (45.62, 9.28, 180.0)
OFFSETS = [(0.0, 0.0, 0.0), (120.5, -80.25, 3.5), (-950.0, 1200.75, -12.0), (2500.0, 2500.0, 40.0)]


def cart_convert(args, lines):
    out = subprocess.run(["CartConvert", "-p", "12"] + args, input="".join(f"{a} {b} {c}\n" for a, b, c in lines),
                         capture_output=True, text=True, check=True).stdout
    return [tuple(float(v) for v in line.split()) for line in out.strip().splitlines()]


def main():
    (x, y, z), = cart_convert([], [REFERENCE])
    positions = cart_convert(["-r", "-l"] + [str(v) for v in REFERENCE], OFFSETS)
    with open(sys.argv[1], "w") as f:
        f.write(f"constexpr double kReferenceEcef[3] = {{{x!r}, {y!r}, {z!r}}};\n")
        f.write(f"constexpr double kReferenceGeodetic[2] = {{{REFERENCE[0]!r}, {REFERENCE[1]!r}}};\n")
        f.write("struct ExpectedGpkPosition { double east, north, up, latitude, longitude; };\n")
        f.write("constexpr ExpectedGpkPosition kExpectedGpkPositions[] = {\n")
        for (e, n, u), (lat, lon, _) in zip(OFFSETS, positions):
            f.write(f"  {{{e!r}, {n!r}, {u!r}, {lat!r}, {lon!r}}},\n")
        f.write("};\n")


main()
