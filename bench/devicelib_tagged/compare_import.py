#!/usr/bin/env python3
"""A long tagged logger file imported through the real library (open_file, every channel of
the three sets copied out, the import record built and written) against its floor, in one
run: the same file read once and the record's bytes written once, into memory obtained and
backed as the import backs its large outputs (large pages asked for, every page touched on
every core first) and written on as many threads (see README.md). Each side runs in a process
of its own; the sides alternate (A B A B ..., which goes first alternating too), so both see
the same machine load.
Beside them, a third side writes the record's number texts alone into memory obtained and
backed as the floor's, on as many threads (its channels read and points built outside its time):
the part of the record writer no restructuring removes, which the floor does not format.
Printed per pair and as minimum and median:
  time    import seconds / floor seconds                                      (goal <= 1.5)
  numbers number texts alone seconds / floor seconds
  cores   import CPU seconds (user + system) / its seconds: the cores it kept busy (goal >= 4)
  memory  import peak RSS / (file size + record size + a plain read loop's own peak RSS)

A first import writes the record and its channels' fingerprints into the work folder; with
--expect <record> they are compared byte for byte with a record (and <record>.channels) kept
from another build by --keep-record <record>; give both runs the same --keep path, as the
record names the file.

    compare_import.py --tools <folder of write_long_run and import_once>
                      --library-folder <folder of the device library> [--size-mb 100] [--pairs 5]
                      [--keep-record <path>] [--expect <path>]
"""
import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def run(tool, side, path, library_folder, work, extra=()):
    # Peak memory of this child alone: wait4 gives the child's own rusage.
    env = dict(os.environ, TMPDIR=work)
    child = subprocess.Popen([tool, side, path, library_folder, *extra], stdout=subprocess.PIPE, env=env,
                             text=True)
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise SystemExit(f"{side} failed ({child.returncode})")
    seconds, record, channels = out.split()
    cores = (usage.ru_utime + usage.ru_stime) / max(float(seconds), 1e-9)
    return float(seconds), usage.ru_maxrss * 1024, int(record), int(channels), cores


def compare_records(record_path, expected):
    # In small pieces: a child forked after this process held a record would inherit its peak.
    same = True
    for suffix in ("", ".channels"):
        if not filecmp.cmp(record_path + suffix, expected + suffix, shallow=False):
            print(f"{record_path + suffix} differs from {expected + suffix}")
            same = False
    return same


def mib(n):
    return n / (1024 * 1024)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--library-folder", required=True)
    parser.add_argument("--size-mb", type=int, default=100)
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--keep", help="write the file here and keep it")
    parser.add_argument("--keep-record", help="keep the first import's record (and .channels) here")
    parser.add_argument("--expect", help="a record kept from another build: the import must write the same")
    args = parser.parse_args()

    tool = os.path.join(args.tools, "import_once")
    library_folder = os.path.abspath(args.library_folder)
    folder = tempfile.mkdtemp(prefix="tagged-import-compare-")
    try:
        path = args.keep or os.path.join(folder, "long-run.xrk")
        made = subprocess.run([os.path.join(args.tools, "write_long_run"), path, str(args.size_mb)],
                              check=True, capture_output=True, text=True)
        size = os.path.getsize(path)
        print(f"file: {mib(size):.1f} MiB ({made.stdout.strip()})")
        work = os.path.join(folder, "work")
        os.mkdir(work)
        _, read_rss, _, _, _ = run(tool, "read", path, library_folder, work)  # the file into the page cache once
        record_path = args.keep_record or os.path.join(folder, "record.json")
        _, _, record, _, _ = run(tool, "import", path, library_folder, work, [record_path])
        times, numbers, memories, cores = [], [], [], []
        for pair in range(args.pairs):
            order = ["import", "floor", "numbers"]
            if pair % 2:
                order.reverse()
            result = {side: run(tool, side, path, library_folder, work, [] if side == "import" else [str(record)])
                      for side in order}
            import_s, import_rss, record, channels, import_cores = result["import"]
            floor_s, floor_rss, _, _, floor_cores = result["floor"]
            numbers_s = result["numbers"][0]
            time_ratio = import_s / floor_s
            memory_ratio = import_rss / (size + record + read_rss)
            times.append(time_ratio)
            numbers.append(numbers_s / floor_s)
            memories.append(memory_ratio)
            cores.append(import_cores)
            print(f"pair {pair + 1}: import {import_s:.3f} s on {import_cores:.2f} cores, "
                  f"{mib(import_rss):.1f} MiB peak, {channels} channels, record {mib(record):.1f} MiB; "
                  f"floor {floor_s:.3f} s on {floor_cores:.2f} cores, {mib(floor_rss):.1f} MiB peak; "
                  f"numbers {numbers_s:.3f} s; time {time_ratio:.2f}x, numbers {numbers[-1]:.2f}x, "
                  f"memory {memory_ratio:.2f}x", flush=True)
        print(f"time   import / floor:                min {min(times):.2f}, median {statistics.median(times):.2f} "
              f"(goal <= 1.5)")
        print(f"time   number texts alone / floor:    min {min(numbers):.2f}, median {statistics.median(numbers):.2f}")
        print(f"cores  the import kept busy:          min {min(cores):.2f}, median {statistics.median(cores):.2f} "
              f"(goal >= 4)")
        print(f"memory import / (file + record + read): min {min(memories):.2f}, "
              f"median {statistics.median(memories):.2f}")
        same = compare_records(record_path, args.expect) if args.expect else None
        if same is not None:
            print("record and channels: " + ("the same as " + args.expect if same else "DIFFERENT from " + args.expect))
            if not same:
                return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
