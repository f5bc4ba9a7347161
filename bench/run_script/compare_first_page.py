#!/usr/bin/env python3
"""The built program from launch to its first painted page against a bare WebKitGTK window
(bare_webview) loading a small local page, on one Xvfb display, alternating A B A B (which goes
first alternating too). "Painted" is the first moment the window shows more than one flat
colour, read by first_paint_probe from the X server. Both share one home folder made for the
run, so both start warm after a first start each that is not counted. Prints each pair's ratio
and the min / median.

    python3 bench/run_script/compare_first_page.py [--preset release] [--pairs 7] [--program <path>]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TITLE = "Korvin Telemetry"
BARE_TITLE = "Bare WebKitGTK"
PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>start</title></head>
<body style="background:#0f1115;color:#e6e6e6;font-family:sans-serif">
<h1>Sign in</h1><p>A small local page.</p></body></html>
"""


def first_paint(probe, title, argv, env):
    out = subprocess.run([probe, title, *argv], env=env, cwd=REPO, capture_output=True, text=True, timeout=90)
    if out.returncode != 0:
        raise SystemExit(f"no painted window for {argv[0]}: {out.stderr.strip()}")
    return float(out.stdout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--preset", default="release")
    parser.add_argument("--pairs", type=int, default=7)
    parser.add_argument("--program", help="another build of the program (default: the preset's)")
    args = parser.parse_args()
    build = os.path.join(REPO, "build", args.preset)
    program = os.path.abspath(args.program) if args.program else os.path.join(build, "src", "pacewise")
    bare = os.path.join(build, "bench", "run_script", "bare_webview")
    probe = os.path.join(build, "bench", "run_script", "first_paint_probe")
    folder = tempfile.mkdtemp(prefix="first-page-compare-")
    display = ":%d" % (150 + os.getpid() % 50)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    try:
        page = os.path.join(folder, "page.html")
        with open(page, "w") as f:
            f.write(PAGE)
        home = os.path.join(folder, "home")
        os.mkdir(home)
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"))
        for _ in range(50):  # the display comes up; not part of any measurement
            if subprocess.run(["xdpyinfo"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        sides = {"program": (TITLE, [program]), "bare": (BARE_TITLE, [bare, page])}
        for title, argv in sides.values():
            first_paint(probe, title, argv, env)
        ratios = []
        for pair in range(args.pairs):
            order = ["program", "bare"] if pair % 2 == 0 else ["bare", "program"]
            took = {side: first_paint(probe, *sides[side], env) for side in order}
            ratio = took["program"] / took["bare"]
            ratios.append(ratio)
            print(f"pair {pair + 1}: program {took['program']:.3f} s, bare {took['bare']:.3f} s, ratio {ratio:.2f}")
        print(f"program / bare WebKitGTK window: min {min(ratios):.2f}, median {statistics.median(ratios):.2f}")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
