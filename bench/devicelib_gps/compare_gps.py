#!/usr/bin/env python3
"""GPS processing of one length and rate (ComputeChannelsFresh: the per-fix series and the
accelerations built, then the grid filled) against copying the same fixes into the output
arrays (CopyFixesIntoArrays), in one run, with the transcendental calls the results need
(RequiredTranscendentals) beside them: the part of the processing no restructuring removes. Each side is a process of its own and the sides take
turns (which goes first alternating too), so both see the same machine load. With --baseline,
another build's benchmark takes a turn in every pair as well.
Printed per pair and as minimum and median: processing on the cores / the copy on the same ranges
and threads, one-thread processing / the one-thread copy (goal <= 1.5 both), and the
transcendental floor / the one-thread copy.

    compare_gps.py --bench build/release/bench/devicelib_gps/devicelib_gps_bench
                   [--baseline <other devicelib_gps_bench>] [--interval-ms 100] [--hours 1]
                   [--pairs 5]
"""
import argparse
import json
import os
import statistics
import subprocess

# Every side takes its memory from the heap and gets it back there: without it, a block above
# malloc's moving mmap threshold is fresh pages (a fault per 4 KiB) in some iterations and not in
# others, depending on what ran before, and the sides would not see the same memory set-up.
HEAP_ONLY = {"MALLOC_MMAP_THRESHOLD_": str(32 << 20), "MALLOC_TRIM_THRESHOLD_": str(1 << 40)}


def seconds(binary, name, interval, hours):
    out = subprocess.run([binary, "--benchmark_filter=^%s/interval_ms:%d/hours:%d(/real_time)?$" % (name, interval, hours),
                          "--benchmark_format=json", "--benchmark_min_time=0.2",
                          "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True, env=dict(os.environ, **HEAP_ONLY)).stdout
    runs = json.loads(out)["benchmarks"]
    # The minimum of three: the least disturbed of the turn's runs on a loaded machine.
    times = [r["real_time"] for r in runs if r.get("aggregate_name") == "min"]
    if not times:
        times = [min(r["real_time"] for r in runs if r.get("aggregate_name") in ("mean", "median"))]
    unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[runs[0]["time_unit"]]
    return times[0] * unit


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--baseline")
    parser.add_argument("--interval-ms", type=int, default=100)
    parser.add_argument("--hours", type=int, default=1)
    parser.add_argument("--pairs", type=int, default=5)
    args = parser.parse_args()
    # (name, binary, benchmark, the copy it is held against): the processing on the cores against
    # the copy on the same ranges and threads, the one-thread processing and the floor against the
    # one-thread copy.
    sides = [("copy", args.bench, "CopyFixesIntoArrays", None),
             ("copy on cores", args.bench, "CopyFixesIntoArraysOnCores", None),
             ("processing", args.bench, "ComputeChannelsFresh", "copy on cores"),
             ("processing one thread", args.bench, "ComputeChannelsFreshOneThread", "copy"),
             ("transcendentals", args.bench, "RequiredTranscendentals", "copy")]
    if args.baseline:
        sides.append(("baseline processing", args.baseline, "ComputeChannelsFresh", "copy"))
    ratios = {name: [] for name, _, _, against in sides if against}
    for pair in range(args.pairs):
        order = sides if pair % 2 == 0 else list(reversed(sides))
        got = {name: seconds(binary, bench, args.interval_ms, args.hours) for name, binary, bench, _ in order}
        line = ["pair %d: copy %.2f ms, copy on cores %.2f ms" % (pair + 1, got["copy"] * 1e3,
                                                                  got["copy on cores"] * 1e3)]
        for name, _, _, against in sides:
            if not against:
                continue
            ratios[name].append(got[name] / got[against])
            line.append("%s %.2f ms (%.2fx)" % (name, got[name] * 1e3, ratios[name][-1]))
        print(", ".join(line), flush=True)
    for name, _, _, against in sides:
        if against:
            values = ratios[name]
            print("%s / %s: min %.2f, median %.2f%s" % (name, against, min(values), statistics.median(values),
                                                       " (goal <= 1.5)" if name.startswith("processing") else ""))

if __name__ == "__main__":
    main()
