#!/usr/bin/env python3
"""What a channel costs whatever its samples: a tagged file of many channels of few samples
each (write_many_channels) imported through the real library (import_once import), each import
a process of its own, against the same import of a file of one channel. With
--baseline-library-folder another build takes its turn in every pair (which goes first
alternates).

Printed per pair and as minimum and median: each build's peak resident memory and seconds for
the many-channel file, and its memory per channel above the one-channel file's. A store that
holds a whole window per channel whatever its samples shows as hundreds of KiB per channel;
the floor is the channel's own bookkeeping and the pages its few samples fill.

    compare_channel_memory.py --tools <folder of write_many_channels and import_once>
                              --library-folder <folder of the device library>
                              [--baseline-library-folder <folder>] [--channels 1000]
                              [--samples 3] [--pairs 5]
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time


def import_peak(tool, path, library_folder, work):
    """Peak resident KiB and seconds of one import in a process of its own."""
    start = time.monotonic()
    child = subprocess.Popen([tool, "import", path, library_folder], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, env=dict(os.environ, TMPDIR=work))
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"import of {path} with {library_folder} failed")
    return usage.ru_maxrss, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--library-folder", required=True)
    parser.add_argument("--baseline-library-folder")
    parser.add_argument("--channels", type=int, default=1000)
    parser.add_argument("--samples", type=int, default=3)
    parser.add_argument("--pairs", type=int, default=5)
    args = parser.parse_args()

    writer = os.path.join(args.tools, "write_many_channels")
    tool = os.path.join(args.tools, "import_once")
    builds = {"this build": args.library_folder}
    if args.baseline_library_folder:
        builds["baseline"] = args.baseline_library_folder
    with tempfile.TemporaryDirectory() as folder:
        many = os.path.join(folder, "many.xrk")
        one = os.path.join(folder, "one.xrk")
        subprocess.run([writer, many, str(args.channels), str(args.samples)], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([writer, one, "1", str(args.samples)], check=True, stdout=subprocess.DEVNULL)
        work = os.path.join(folder, "work")
        os.mkdir(work)
        print(f"{args.channels} channels of {args.samples} samples, {os.path.getsize(many)} bytes", flush=True)
        results = {name: {"rss": [], "seconds": [], "per_channel": []} for name in builds}
        for pair in range(args.pairs):
            order = list(builds.items())
            if pair % 2:
                order.reverse()
            line = []
            for name, library in order:
                base_rss, _ = import_peak(tool, one, library, work)
                rss, seconds = import_peak(tool, many, library, work)
                per_channel = (rss - base_rss) / max(1, args.channels - 1)
                r = results[name]
                r["rss"].append(rss)
                r["seconds"].append(seconds)
                r["per_channel"].append(per_channel)
                line.append(f"{name}: {rss / 1024:.1f} MiB (one channel {base_rss / 1024:.1f}), {seconds:.3f} s, "
                            f"{per_channel:.1f} KiB/channel")
            print(f"pair {pair + 1}: " + "; ".join(line))
        for name, r in results.items():
            print(f"{name}: peak MiB min {min(r['rss']) / 1024:.1f} median {statistics.median(r['rss']) / 1024:.1f}; "
                  f"seconds min {min(r['seconds']):.3f} median {statistics.median(r['seconds']):.3f}; "
                  f"KiB per channel median {statistics.median(r['per_channel']):.1f}")


if __name__ == "__main__":
    main()
