#!/usr/bin/env python3
"""A long ".drk" file with its 10 Hz ".rrk" opened through the real library (open_file and every
channel of the three sets copied out) against one 256 KiB read loop over the same file, in one
run. Each side runs in a process of its own; the sides alternate (A B A B ..., which goes first
alternating too), so both see the same machine load. Printed per pair and as minimum and median:
  time     (open + copies) seconds / read-loop seconds, with the open and the copies apart
  rate     samples copied out per second of open + copies
  memory   peak RSS of the open side / file size
and, as the machine may be loaded, the processor seconds (user + system) of the sides compared.

With --baseline-library another build's open takes its turn in every pair as well, printed
with the same figures and as its time against this build's open; the two builds' channels
copied out (names, times, values) must have the same fingerprint.

With --tagged-writer (bench/devicelib_tagged's write_long_run) a tagged logger file of the same
size is written too and opened in every pair by the same tool with the same library (open_file
and every channel copied out): the rate of the ".drk" open is printed against the tagged
reader's, both counting the samples copied out per second of open + copies.

    compare_open.py --tools <folder of write_long_drk and drk_open_once> --library <.so>
                    [--baseline-library <.so>] [--size-mb 100] [--version 600] [--pairs 5]
                    [--file <.drk made elsewhere, e.g. by devicelib_drk_v500_bench --write>]
                    [--tagged-writer <write_long_run>]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def run(tool, side, path, library, work):
    # Peak memory of this child alone: wait4 gives the child's own rusage.
    env = dict(os.environ, TMPDIR=work)
    child = subprocess.Popen([tool, side, path, library], stdout=subprocess.PIPE, env=env, text=True)
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{side} failed")
    opened, copied, count, *fingerprint = out.split()
    CPU.append(usage.ru_utime + usage.ru_stime)
    return float(opened), float(copied), int(count), usage.ru_maxrss * 1024, "".join(fingerprint)


# The processor seconds (user + system) of each run, in the order run: on a loaded machine they
# vary far less than the seconds on the clock, so the two builds are compared by them as well.
CPU = []


def mib(n):
    return n / (1024 * 1024)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--baseline-library")
    parser.add_argument("--size-mb", type=int, default=100)
    parser.add_argument("--version", type=int, default=600, choices=[450, 600, 700])
    parser.add_argument("--file")
    parser.add_argument("--tagged-writer")
    parser.add_argument("--pairs", type=int, default=5)
    args = parser.parse_args()

    tool = os.path.join(args.tools, "drk_open_once")
    library = os.path.abspath(args.library)
    folder = tempfile.mkdtemp(prefix="drk-open-compare-")
    try:
        path = os.path.join(folder, "long-run.drk")
        if args.file:
            shutil.copyfile(args.file, path)
            print(f"file: {mib(os.path.getsize(path)):.1f} MiB, a copy of {args.file}")
        else:
            made = subprocess.run([os.path.join(args.tools, "write_long_drk"), path, str(args.size_mb),
                                   str(args.version)], check=True, capture_output=True, text=True)
            print(f"file: version {args.version}, {mib(os.path.getsize(path)):.1f} MiB, "
                  f"rrk {mib(os.path.getsize(path[:-3] + 'rrk')):.1f} MiB ({made.stdout.strip()})")
        size = os.path.getsize(path)
        tagged = None
        if args.tagged_writer:
            tagged = os.path.join(folder, "long-run.xrk")
            subprocess.run([args.tagged_writer, tagged, str(round(size / 1e6))], check=True,
                           capture_output=True, text=True)
            print(f"tagged file: {mib(os.path.getsize(tagged)):.1f} MiB")
        work = os.path.join(folder, "work")
        os.mkdir(work)
        run(tool, "read", path, library, work)  # the file into the page cache once
        times, memories, rates = [], [], []
        base_times, base_memories, speedups = [], [], []
        sides = [("open", "open", library), ("read", "read", library)]
        if args.baseline_library:
            sides.append(("baseline", "open", os.path.abspath(args.baseline_library)))
        if tagged:
            sides.append(("tagged", "open", library))
            run(tool, "read", tagged, library, work)
        tagged_rates, tagged_cpu_rates, cpu_speedups = [], [], []
        for pair in range(args.pairs):
            order = sides if pair % 2 == 0 else list(reversed(sides))
            result, cpu = {}, {}
            for name, side, lib in order:
                result[name] = run(tool, side, tagged if name == "tagged" else path, lib, work)
                cpu[name] = CPU[-1]
            opened, copied, samples, rss, fingerprint = result["open"]
            read_s = result["read"][0]
            ratio = (opened + copied) / read_s
            rate = samples / (opened + copied)
            times.append(ratio)
            rates.append(rate)
            memories.append(rss / size)
            print(f"pair {pair + 1}: open {opened:.3f} s + copies {copied:.3f} s, {samples} samples, "
                  f"{mib(rss):.1f} MiB peak; read {read_s:.4f} s; time {ratio:.1f}x, "
                  f"{rate / 1e6:.1f} M samples/s, memory {rss / size:.2f}x the file")
            if args.baseline_library:
                b_opened, b_copied, _, b_rss, b_fingerprint = result["baseline"]
                if b_fingerprint != fingerprint:
                    raise SystemExit(f"the channels copied out differ from the baseline's "
                                     f"({fingerprint} against {b_fingerprint})")
                base_times.append((b_opened + b_copied) / read_s)
                base_memories.append(b_rss / size)
                speedups.append((opened + copied) / (b_opened + b_copied))
                cpu_speedups.append(cpu["open"] / cpu["baseline"])
                print(f"        baseline open {b_opened:.3f} s + copies {b_copied:.3f} s, {mib(b_rss):.1f} MiB peak; "
                      f"time {base_times[-1]:.1f}x, memory {base_memories[-1]:.2f}x the file; "
                      f"this build / baseline {speedups[-1]:.2f} (processor time {cpu['open']:.2f} s / "
                      f"{cpu['baseline']:.2f} s = {cpu_speedups[-1]:.2f}); channels copied out the same "
                      f"({fingerprint})")
            if tagged:
                t_opened, t_copied, t_samples, _, _ = result["tagged"]
                tagged_rates.append(rate / (t_samples / (t_opened + t_copied)))
                tagged_cpu_rates.append((samples / cpu["open"]) / (t_samples / cpu["tagged"]))
                print(f"        tagged open {t_opened:.3f} s + copies {t_copied:.3f} s, {t_samples} samples, "
                      f"{t_samples / (t_opened + t_copied) / 1e6:.1f} M samples/s; "
                      f".drk rate / tagged rate {tagged_rates[-1]:.2f} (per processor second "
                      f"{tagged_cpu_rates[-1]:.2f})")
        print(f"time   (open + copies) / read: min {min(times):.1f}, median {statistics.median(times):.1f}")
        print(f"rate   samples/s:             max {max(rates) / 1e6:.1f} M, median {statistics.median(rates) / 1e6:.1f} M")
        print(f"memory peak RSS / file:       min {min(memories):.2f}, median {statistics.median(memories):.2f}")
        if args.baseline_library:
            print(f"baseline (open + copies) / read: min {min(base_times):.1f}, "
                  f"median {statistics.median(base_times):.1f}")
            print(f"baseline peak RSS / file:        min {min(base_memories):.2f}, "
                  f"median {statistics.median(base_memories):.2f}")
            print(f"this build / baseline time:      min {min(speedups):.2f}, median {statistics.median(speedups):.2f}")
            print(f"this build / baseline processor: min {min(cpu_speedups):.2f}, "
                  f"median {statistics.median(cpu_speedups):.2f}")
        if tagged:
            print(f".drk rate / tagged rate:         min {min(tagged_rates):.2f}, "
                  f"median {statistics.median(tagged_rates):.2f}")
            print(f"the same per processor second:   min {min(tagged_cpu_rates):.2f}, "
                  f"median {statistics.median(tagged_cpu_rates):.2f}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
