#!/usr/bin/env python3
"""The cost per MB of a short tagged file's import against a long one's, in one run: a small
file (10 MB) and a large one (100 MB) imported through the real library (open_file, every
channel of the three sets copied out, the record built and written), each import a process of
its own, the two sizes taking turns (which goes first alternating too), so both see the same
machine load. A fixed cost per file or per channel (buffers sized to a channel rather than to
its samples) shows as a higher cost per MB for the small file.
With --baseline-library-folder another build of the library takes its turn in every pair as
well (with --baseline-tools, through that build's own import_once, so that a change on the
program's side of the import is held against the program before it), and before the pairs one
untimed import of each file by each build writes its record and channel fingerprints, compared
byte for byte (the timed imports write no record: fingerprinting every sample is no part of the
desktop import).
Printed per pair and as minimum and median: (small seconds / small MB) / (large seconds /
large MB) (goal <= 1.2), for the whole import and for the library's part of it (open_file and
the channels copied out, as import_once reports its phases), and the same ratio of the imports'
CPU seconds (user and system): work done per MB, apart from how many cores it was spread over.

    compare_import_sizes.py --tools <folder of write_long_run and import_once>
                            --library-folder <folder of the device library>
                            [--baseline-library-folder <folder>] [--baseline-tools <folder>]
                            [--small-mb 10] [--large-mb 100]
                            [--pairs 5]
"""
import argparse
import filecmp
import os
import re
import resource
import shutil
import statistics
import subprocess
import tempfile


def import_seconds(tool, path, library_folder, work, record=None):
    """The whole import's seconds and the library's part of them (open_file and the channels
    copied out), from the phases import_once reports, and the CPU seconds of the whole process.
    With a record path the import also writes its record and fingerprints every channel, work
    the desktop import does not do: such a run is for comparing builds, not for timing."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run([tool, "import", path, library_folder] + ([record] if record else []), check=True,
                          capture_output=True, text=True, env=dict(os.environ, TMPDIR=work))
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    phases = re.search(r"open_file ([0-9.]+) s, channels copied out ([0-9.]+) s", done.stderr)
    return float(done.stdout.split()[0]), float(phases.group(1)) + float(phases.group(2)), cpu


def same_records(a, b):
    return all(filecmp.cmp(a + suffix, b + suffix, shallow=False) for suffix in ("", ".channels"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--library-folder", required=True)
    parser.add_argument("--baseline-library-folder")
    parser.add_argument("--baseline-tools", help="the baseline build's folder of import_once")
    parser.add_argument("--small-mb", type=int, default=10)
    parser.add_argument("--large-mb", type=int, default=100)
    parser.add_argument("--pairs", type=int, default=5)
    args = parser.parse_args()

    tool = os.path.join(args.tools, "import_once")
    builds = [("build", os.path.abspath(args.library_folder))]
    tools = {"build": tool}
    if args.baseline_tools and not args.baseline_library_folder:
        parser.error("--baseline-tools needs --baseline-library-folder")
    if args.baseline_library_folder:
        builds.append(("baseline", os.path.abspath(args.baseline_library_folder)))
        tools["baseline"] = os.path.join(args.baseline_tools or args.tools, "import_once")
    folder = tempfile.mkdtemp(prefix="tagged-import-sizes-")
    try:
        files = {}
        for size_name, mb in (("small", args.small_mb), ("large", args.large_mb)):
            path = os.path.join(folder, "%s.xrk" % size_name)
            subprocess.run([os.path.join(args.tools, "write_long_run"), path, str(mb)], check=True,
                           capture_output=True)
            files[size_name] = (path, os.path.getsize(path) / (1024 * 1024))
            subprocess.run([tool, "read", path, builds[0][1]], check=True, capture_output=True)  # page cache
            print("%s file: %.1f MiB" % (size_name, files[size_name][1]))
        work = os.path.join(folder, "work")
        os.mkdir(work)
        sides = [(build, size_name) for build, _ in builds for size_name in files]
        ratios = {build: [] for build, _ in builds}
        library_ratios = {build: [] for build, _ in builds}
        cpu_ratios = {build: [] for build, _ in builds}
        differ = []
        if len(builds) == 2:
            for size_name, (path, _) in files.items():
                a, b = (os.path.join(folder, "%s-%s.json" % (build, size_name)) for build, _ in builds)
                for (build, library_folder), record in zip(builds, (a, b)):
                    import_seconds(tools[build], path, library_folder, work, record)
                if not same_records(a, b):
                    differ.append(size_name)
        for pair in range(args.pairs):
            order = sides if pair % 2 == 0 else list(reversed(sides))
            per_mb = {}
            for build, size_name in order:
                path, mb = files[size_name]
                whole, library, cpu = import_seconds(tools[build], path, dict(builds)[build], work)
                per_mb[build, size_name] = (whole / mb, library / mb, cpu / mb)
            line = []
            for build, _ in builds:
                small, large = per_mb[build, "small"], per_mb[build, "large"]
                ratios[build].append(small[0] / large[0])
                library_ratios[build].append(small[1] / large[1])
                cpu_ratios[build].append(small[2] / large[2])
                line.append("%s %.1f / %.1f ms per MB (%.2fx; the library's part %.1f / %.1f, %.2fx; "
                            "CPU %.1f / %.1f, %.2fx)"
                            % (build, small[0] * 1e3, large[0] * 1e3, ratios[build][-1], small[1] * 1e3,
                               large[1] * 1e3, library_ratios[build][-1], small[2] * 1e3, large[2] * 1e3,
                               cpu_ratios[build][-1]))
            print("pair %d: %s" % (pair + 1, ", ".join(line)), flush=True)
        for build, values in ratios.items():
            print("%s: small per MB / large per MB: min %.2f, median %.2f (goal <= 1.2)"
                  % (build, min(values), statistics.median(values)))
            print("%s: the library's part (open_file and the channels copied out): min %.2f, median %.2f"
                  % (build, min(library_ratios[build]), statistics.median(library_ratios[build])))
            print("%s: CPU seconds per MB, small / large: min %.2f, median %.2f"
                  % (build, min(cpu_ratios[build]), statistics.median(cpu_ratios[build])))
        if len(builds) == 2:
            print("records and channel fingerprints: %s" % ("differ for " + ", ".join(sorted(set(differ)))
                                                          if differ else "byte-identical to the baseline's"))
            if differ:
                raise SystemExit(1)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
