#!/usr/bin/env python3
"""A second `scripts/run.sh` (nothing changed) against starting the built program directly, each
timed from launch until the program's window is on the screen, on one Xvfb display, alternating
A B A B. Prints each pair's ratio and the min / median.

    python3 bench/run_script/compare_second_start.py [--preset release] [--rounds 5]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TITLE = "Korvin Telemetry"


def time_to_window(argv, env):
    started = time.monotonic()
    proc = subprocess.Popen(argv, cwd=REPO, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % TITLE],
                       env=env, check=True, capture_output=True, timeout=120)
        return time.monotonic() - started
    finally:
        os.killpg(proc.pid, 15)
        proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--preset", default="release")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    display = ":%d" % (90 + os.getpid() % 50)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    try:
        env = dict(os.environ, DISPLAY=display, PACEWISE_RUN_PRESET=args.preset)
        time.sleep(1)  # the display comes up; not part of any measurement
        script = ["bash", "scripts/run.sh"]
        program = ["build/%s/src/pacewise" % args.preset]
        subprocess.run(script + ["--build-only"], cwd=REPO, env=env, check=True)  # stamps current
        ratios = []
        for _ in range(args.rounds):
            a = time_to_window(script, env)
            b = time_to_window(program, env)
            ratios.append(a / b)
            print("run.sh %.3f s  program %.3f s  ratio %.2f" % (a, b, a / b))
        print("ratio run.sh / program: min %.2f  median %.2f" % (min(ratios), statistics.median(ratios)))
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
