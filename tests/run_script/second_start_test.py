#!/usr/bin/env python3
"""scripts/run.sh started twice on a built tree: the second start compares its one stamp and asks
no step (no set-up, no npm ci, no page build, no build tool), and keeps the service address given
to the first; a file newer than the stamp takes every step again."""

import argparse
import glob
import os
import subprocess
import sys
import unittest

from remembered_address import RememberedAddress

ARGS = None
BUILD_SIGNS = ("[run] setting up", "[run] building the page", "npm ci", "vite", "Building CXX", "Linking CXX",
               "Re-running CMake")


def run_script(base_url=None):
    env = dict(os.environ, PACEWISE_RUN_PRESET=ARGS.preset)
    env.pop("PACEWISE_API_BASE_URL", None)
    env.pop("VITE_API_BASE_URL", None)
    if base_url:
        env["PACEWISE_API_BASE_URL"] = base_url
    done = subprocess.run(["bash", "scripts/run.sh", "--build-only"], cwd=ARGS.repo, env=env,
                          capture_output=True, text=True, timeout=840)
    if done.returncode != 0:
        raise AssertionError("run.sh failed (%d):\n%s\n%s" % (done.returncode, done.stdout, done.stderr))
    return done.stdout + done.stderr


class SecondStart(unittest.TestCase):
    def test_second_start_installs_and_builds_nothing(self):
        run_script()  # brings the stamps up to date, whatever the tree's state
        second = run_script()
        self.assertIn("[run] nothing changed since the last build", second)
        for sign in BUILD_SIGNS + ("ninja", "[run] set-up is current", "[run] page is current"):
            self.assertNotIn(sign, second)

    def test_a_file_newer_than_the_stamp_takes_every_step_again(self):
        run_script()
        # A file of the tree that no step builds from: every step runs and finds nothing to do.
        touched = os.path.join(ARGS.repo, "README.md")
        os.utime(touched)
        again = run_script()
        self.assertNotIn("[run] nothing changed since the last build", again)
        self.assertIn("[run] set-up is current", again)
        self.assertIn("[run] page is current", again)
        self.assertIn("ninja: no work to do.", again)
        for sign in BUILD_SIGNS:
            self.assertNotIn(sign, again)
        self.assertIn("[run] nothing changed since the last build", run_script())

    def test_a_start_without_an_address_keeps_the_last_one_given(self):
        address = "http://127.0.0.1:9/telemetry-remembered"
        remembered = RememberedAddress(ARGS.repo)
        try:
            run_script(address)
            later = run_script()
            self.assertIn("[run] service address %s (remembered in build/service-address)" % address,
                          later)
            self.assertIn("[run] nothing changed since the last build", later)
            self.assertNotIn("terminated by signal", later)
            scripts = glob.glob(os.path.join(ARGS.repo, "src-frontend", "dist", "assets", "*.js"))
            self.assertTrue(any(address in open(f, encoding="utf-8").read() for f in scripts))
        finally:
            remembered.restore()
            run_script()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    parser.add_argument("--preset", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
