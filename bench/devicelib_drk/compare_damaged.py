#!/usr/bin/env python3
"""Damaged ".drk" files (with their ".rrk") whose header or records claim far more than the file
holds, sums refreshed, each opened through the real library (open_file and every channel of the
three sets copied out, or the refusal) against the sound file it was made from, of the same
size, in one run. Each side runs in a process of its own; the sides alternate (which goes first
alternating too), so both see the same machine load. Printed per case and pair:
  time     damaged (open + copies) seconds / sound seconds, against the bound of 10
  memory   damaged peak RSS against the bound of 4 x the file size + 200 MiB, as a ratio
The math-own-rate case (a math measure at 1000 Hz over a 1 Hz measure) is no damage: a math measure
may run faster than its inputs, and its count follows its own rate. It is held against the sound
file that gives the same samples (the measure recorded at 1000 Hz), whose size sets its bounds: the
file asks for that work, and costs no more than a file that holds it.
With --baseline-library the sound file of every case is opened by that build as well: the channels
both copy out (names, times, values) must have the same fingerprint.

    compare_damaged.py --tools <folder of write_damaged_drk and drk_open_once> --library <.so>
                       [--baseline-library <.so>] [--pairs 3] [--cases CASE ...]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

CASES = ["lap-duration", "lap-reference", "rate-code", "sample-count", "float-block", "math-rate",
         "math-long", "version-450", "version-500", "version-600", "version-700", "math-own-rate",
         "rate-less"]
TIME_BOUND = 10.0


def run(tool, path, library, work):
    # Peak memory of this child alone: wait4 gives the child's own rusage.
    env = dict(os.environ, TMPDIR=work)
    child = subprocess.Popen([tool, "open", path, library], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, env=env, text=True)
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code not in (0, 3):
        raise SystemExit(f"{path}: exit {code}")
    opened, copied, count, *fingerprint = out.split()
    return float(opened) + float(copied), int(count), code == 3, usage.ru_maxrss * 1024, "".join(fingerprint)


def mib(n):
    return n / (1024 * 1024)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--baseline-library")
    parser.add_argument("--pairs", type=int, default=3)
    parser.add_argument("--cases", nargs="+", default=CASES, choices=CASES)
    args = parser.parse_args()

    tool = os.path.join(args.tools, "drk_open_once")
    library = os.path.abspath(args.library)
    folder = tempfile.mkdtemp(prefix="drk-damaged-compare-")
    worst_time, worst_memory, differing = 0.0, 0.0, []
    try:
        work = os.path.join(folder, "work")
        os.mkdir(work)
        for case in args.cases:
            paths = {}
            for side in ("sound", "damaged"):
                paths[side] = os.path.join(folder, f"{case}-{side}.drk")
                subprocess.run([os.path.join(args.tools, "write_damaged_drk"), paths[side], case, side],
                               check=True, capture_output=True, text=True)
            # The larger of the two: the same for every case but the one whose sound side holds
            # the samples the other one computes.
            size = max(os.path.getsize(paths["damaged"]), os.path.getsize(paths["sound"]))
            bound = 4 * size + 200 * 1024 * 1024
            for path in paths.values():
                run(tool, path, library, work)  # into the page cache once
            print(f"{case}: {os.path.getsize(paths['damaged']) / 1024:.1f} KiB (sound {os.path.getsize(paths['sound']) / 1024:.1f} KiB), "
                  f"memory bound {mib(bound):.0f} MiB")
            if args.baseline_library:
                own = run(tool, paths["sound"], library, work)[4]
                baseline = run(tool, paths["sound"], os.path.abspath(args.baseline_library), work)[4]
                print(f"  sound channels: {own}, baseline {baseline}: {'same' if own == baseline else 'DIFFERENT'}")
                if own != baseline:
                    differing.append(case)
            times, memories = [], []
            for pair in range(args.pairs):
                order = ["sound", "damaged"] if pair % 2 == 0 else ["damaged", "sound"]
                result = {side: run(tool, paths[side], library, work) for side in order}
                seconds, samples, refused, rss, _ = result["damaged"]
                sound_seconds, sound_samples, _, sound_rss, _ = result["sound"]
                times.append(seconds / sound_seconds)
                memories.append(rss / bound)
                answer = "refused" if refused else f"{samples} samples"
                print(f"  pair {pair + 1}: damaged {seconds:.3f} s, {answer}, {mib(rss):.1f} MiB peak; "
                      f"sound {sound_seconds:.3f} s, {sound_samples} samples, {mib(sound_rss):.1f} MiB; "
                      f"time {times[-1]:.2f}x (bound {TIME_BOUND:.0f}x), memory {memories[-1]:.2f} of the bound")
            print(f"  time   damaged / sound: median {statistics.median(times):.2f}, max {max(times):.2f}")
            print(f"  memory peak / bound:    median {statistics.median(memories):.2f}, max {max(memories):.2f}")
            worst_time = max(worst_time, max(times))
            worst_memory = max(worst_memory, max(memories))
        verdict = "within" if worst_time <= TIME_BOUND and worst_memory <= 1 else "BEYOND"
        print(f"worst: time {worst_time:.2f}x, memory {worst_memory:.2f} of the bound: {verdict} the bounds")
        if args.baseline_library:
            same = "DIFFERENT in " + ", ".join(differing) if differing else "all the same"
            print(f"sound channels against the baseline: {same}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
