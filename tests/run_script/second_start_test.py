#!/usr/bin/env python3
"""scripts/run.sh started twice on a built tree: the second start does no set-up, no npm ci, no
page build and no compile or link step."""

import argparse
import os
import subprocess
import sys
import unittest

ARGS = None


def run_script():
    env = dict(os.environ, PACEWISE_RUN_PRESET=ARGS.preset)
    env.pop("PACEWISE_API_BASE_URL", None)
    env.pop("VITE_API_BASE_URL", None)
    done = subprocess.run(["bash", "scripts/run.sh", "--build-only"], cwd=ARGS.repo, env=env,
                          capture_output=True, text=True, timeout=840)
    if done.returncode != 0:
        raise AssertionError("run.sh failed (%d):\n%s\n%s" % (done.returncode, done.stdout, done.stderr))
    return done.stdout + done.stderr


class SecondStart(unittest.TestCase):
    def test_second_start_installs_and_builds_nothing(self):
        run_script()  # brings the stamps up to date, whatever the tree's state
        second = run_script()
        self.assertIn("[run] set-up is current", second)
        self.assertIn("[run] page is current", second)
        self.assertIn("ninja: no work to do.", second)
        for sign in ("[run] setting up", "[run] building the page", "npm ci", "vite", "Building CXX",
                     "Linking CXX", "Re-running CMake"):
            self.assertNotIn(sign, second)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    parser.add_argument("--preset", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
