#!/usr/bin/env python3
"""parse_fof_file from the page of the real program under Xvfb with the real library: a built
".drk" file with its ".rrk" imports with speed, engine speed and position; values of a math
channel that are not finite are written as null."""

import json
import math
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from page_reports import page_script, reports_of  # noqa: E402
from run_program import DesktopSession  # noqa: E402
from test_paths import run_tests  # noqa: E402

PROGRAM = None
REAL_LIBRARY = None
DRK_SAMPLE_WRITER = None
LIBRARY_NAME = "Kelvane-2022-64-ReleaseU.so"


def import_script(session, name, logger_path):
    return page_script(session, name,
                       "  const answer = await call('parse_fof_file', { filePath: %s });\n"
                       "  report({ answer });" % json.dumps(logger_path))


class DesktopDrkImportTest(unittest.TestCase):
    def import_drk(self, session, name, *writer_args):
        folder = os.path.join(session.root, "program")
        os.makedirs(os.path.join(folder, "dlls"), exist_ok=True)
        program = os.path.join(folder, "pacewise")
        shutil.copy2(PROGRAM, program)
        shutil.copy2(REAL_LIBRARY, os.path.join(folder, "dlls", LIBRARY_NAME))
        logger = os.path.join(session.home, "logs", name)
        os.makedirs(os.path.dirname(logger), exist_ok=True)
        subprocess.run([DRK_SAMPLE_WRITER, logger, *writer_args], check=True)
        session.program = program
        run = session.start(script=import_script(session, name + ".js", logger))
        r = reports_of(run)
        self.assertEqual(run.close_window(run.window_id()), 0, run.stderr_lines[-20:])
        self.assertTrue(r["answer"]["ok"], (r["answer"], run.stderr_lines[-20:]))
        return r["answer"]["value"], run

    def test_a_built_drk_file_with_its_rrk_imports_through_the_real_library(self):
        with DesktopSession(PROGRAM) as session:
            record, run = self.import_drk(session, "Track day.drk")
            self.assertEqual(record["filename"], "Track day.drk")
            for key in ("speed", "rpm", "latitude", "longitude"):
                self.assertIn(key, record["channels"])
            self.assertEqual(record["channels"]["rpm"], "RPM")
            self.assertEqual(record["device_info"]["source_file"], "Track day.drk")
            data = record["data"]
            self.assertGreater(len(data), 50)
            middle = data[len(data) // 2]
            self.assertTrue(6000 <= middle["rpm"] <= 10000, middle)
            self.assertAlmostEqual(middle["longitude"], 9.0, delta=1e-4)
            self.assertTrue(45.0 < middle["latitude"] < 45.002, middle)
            self.assertTrue(0 <= middle["speed"] <= 30, middle)
            self.assertIn("[fof_parser] Mapped %d channels, 1 laps" % len(record["channels"]), run.stderr_lines)

    def test_values_of_a_math_channel_that_are_not_finite_are_null(self):
        # Throttle is the speed while (Speed ^ 30) stays finite in single precision, NaN beyond.
        with DesktopSession(PROGRAM) as session:
            record, _ = self.import_drk(session, "Overflow.drk", "nonfinite")
            self.assertEqual(record["channels"].get("throttle_pct"), "Throttle")
            data = record["data"]
            numbers = [p for p in data if isinstance(p.get("throttle_pct"), (int, float))]
            nulls = [p for p in data if "throttle_pct" in p and p["throttle_pct"] is None]
            self.assertTrue(numbers, "the finite values stay")
            self.assertTrue(nulls, "the values that overflowed are null")
            for point in numbers:
                self.assertTrue(math.isfinite(point["throttle_pct"]), point)
            self.assertTrue(all("rpm" in p for p in data))

if __name__ == "__main__":
    run_tests(globals(), "program", "real-library", "drk-sample-writer")
