#!/usr/bin/env python3
"""A second `scripts/run.sh` (nothing changed) against starting the built program directly, each
timed by first_paint_probe from launch until the program's window shows its first painted page,
on one Xvfb display, in pairs whose first side alternates (A B, B A, ...). With --baseline-script
(another version of run.sh, placed in scripts/ so that it finds the tree) that script takes its
turn in every pair as well. Prints each pair's ratios and the min / median.

    cmake --build --preset release --target pacewise bench_start_up_tools
    python3 bench/run_script/compare_second_start.py [--preset release] [--rounds 5]
                                                     [--baseline-script scripts/<older run.sh>]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TITLE = "Korvin Telemetry"


def first_paint(probe, argv, env):
    out = subprocess.run([probe, TITLE, *argv], cwd=REPO, env=env, capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        raise SystemExit("no first paint for %s: %s" % (" ".join(argv), out.stderr.strip()))
    return float(out.stdout.split()[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--preset", default="release")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--baseline-script")
    args = parser.parse_args()
    probe = os.path.join(REPO, "build", args.preset, "bench", "run_script", "first_paint_probe")
    display = ":%d" % (90 + os.getpid() % 50)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    try:
        env = dict(os.environ, DISPLAY=display, PACEWISE_RUN_PRESET=args.preset)
        for _ in range(50):  # the display comes up; not part of any measurement
            if subprocess.run(["xdpyinfo"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        sides = [("run.sh", ["bash", "scripts/run.sh"]), ("program", ["build/%s/src/pacewise" % args.preset])]
        if args.baseline_script:
            sides.append(("baseline", ["bash", os.path.relpath(os.path.abspath(args.baseline_script), REPO)]))
        for _, argv in sides:  # stamps current, and every side started once before the pairs
            if argv[0] == "bash":
                subprocess.run(argv + ["--build-only"], cwd=REPO, env=env, check=True, capture_output=True)
        for _, argv in sides:
            first_paint(probe, argv, env)
        ratios = {name: [] for name, _ in sides if name != "program"}
        for pair in range(args.rounds):
            order = sides if pair % 2 == 0 else list(reversed(sides))
            took = {name: first_paint(probe, argv, env) for name, argv in order}
            line = ["pair %d (%s first): program %.3f s" % (pair + 1, order[0][0], took["program"])]
            for name in ratios:
                ratios[name].append(took[name] / took["program"])
                line.append("%s %.3f s (%.2fx)" % (name, took[name], ratios[name][-1]))
            print(", ".join(line), flush=True)
        for name, values in ratios.items():
            print("%s / program: min %.2f  median %.2f%s" % (name, min(values), statistics.median(values),
                                                           " (goal <= 1.1)" if name == "run.sh" else ""))
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
