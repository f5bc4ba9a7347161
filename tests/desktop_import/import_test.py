#!/usr/bin/env python3
"""parse_fof_file from the page of the real program under Xvfb: the program, copied into a
folder of its own with FakeDeviceLibrary installed beside it, imports a fake logger file and
answers the record to the page; a library planted beside the logger file is never loaded."""

import json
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
FAKE_LIBRARY = None
REAL_LIBRARY = None
TAGGED_SAMPLE_WRITER = None
LIBRARY_NAME = "Kelvane-2022-64-ReleaseU.so"

# A FakeDeviceLibrary description: one GPS speed channel, two logger channels, 2 s at 10 Hz.
DESCRIPTION = "".join([
    "laps\t2\n",
    "gps\tGPS Speed\tkm/h\t" + " ".join("%.1f:%.1f" % (k / 10, 36 + k) for k in range(21)) + "\n",
    "ch\tRPM\trpm\t" + " ".join("%.1f:%d" % (k / 10, 4000 + 10 * k) for k in range(21)) + "\n",
    "ch\tLat Acc\tg\t" + " ".join("%.1f:0.5" % (k / 10) for k in range(21)) + "\n",
])


def import_script(session, name, logger_path):
    return page_script(session, name,
                       "  const answer = await call('parse_fof_file', { filePath: %s });\n"
                       "  report({ answer, keys: answer.ok ? Object.keys(answer.value) : null });"
                       % json.dumps(logger_path))


class DesktopImportTest(unittest.TestCase):
    def install_program(self, session):
        folder = os.path.join(session.root, "program")
        os.makedirs(os.path.join(folder, "dlls"), exist_ok=True)
        program = os.path.join(folder, "pacewise")
        shutil.copy2(PROGRAM, program)
        return folder, program

    def test_the_page_receives_the_record(self):
        with DesktopSession(PROGRAM) as session:
            folder, program = self.install_program(session)
            shutil.copy2(FAKE_LIBRARY, os.path.join(folder, "dlls", LIBRARY_NAME))
            logger = os.path.join(session.home, "logs", "Session 1.xrk")
            os.makedirs(os.path.dirname(logger))
            with open(logger, "w") as f:
                f.write(DESCRIPTION)

            session.program = program
            run = session.start(script=import_script(session, "import.js", logger))
            r = reports_of(run)
            self.assertEqual(run.close_window(run.window_id()), 0, run.stderr_lines[-20:])

            self.assertTrue(r["answer"]["ok"], r["answer"])
            record = r["answer"]["value"]
            self.assertEqual(r["keys"], ["filename", "sample_rate", "duration_seconds", "start_time",
                                         "channels", "device_info", "g_force_source", "data"])
            self.assertEqual(record["filename"], "Session 1.xrk")
            self.assertEqual(record["sample_rate"], 10)
            self.assertEqual(record["duration_seconds"], 2)
            self.assertEqual(record["channels"], {"speed": "GPS Speed", "rpm": "RPM", "lateral_g": "Lat Acc"})
            self.assertEqual(record["device_info"], {"device": "VANTOR Data Logger",
                                                     "format": "XRK (binary, parsed via Kelvane)",
                                                     "source_file": "Session 1.xrk"})
            self.assertEqual(record["g_force_source"], "sensor")
            self.assertEqual(len(record["data"]), 21)
            self.assertEqual(record["data"][0], {"timestamp": 0, "speed": 10, "lateral_g": 0.5, "rpm": 4000})
            self.assertEqual(record["data"][20]["speed"], 56 / 3.6)

            self.assertIn('[fof_parser] resource_dir = Some(%s)' % json.dumps(folder), run.stderr_lines)
            self.assertIn("[fof_parser] Mapped 3 channels, 2 laps", run.stderr_lines)
            self.assertIn("[fof_parser] Done: 21 points, 2.0s, 10.0 Hz", run.stderr_lines)

    def test_a_built_tagged_file_imports_through_the_real_library(self):
        # Ten seconds of fixes at 10 Hz driving north at 20 m/s, engine speed and throttle in
        # packets, and one lap (see the writer).
        with DesktopSession(PROGRAM) as session:
            folder, program = self.install_program(session)
            shutil.copy2(REAL_LIBRARY, os.path.join(folder, "dlls", LIBRARY_NAME))
            logger = os.path.join(session.home, "logs", "Track day.xrk")
            os.makedirs(os.path.dirname(logger))
            subprocess.run([TAGGED_SAMPLE_WRITER, logger], check=True)

            session.program = program
            run = session.start(script=import_script(session, "tagged.js", logger))
            r = reports_of(run)
            self.assertEqual(run.close_window(run.window_id()), 0, run.stderr_lines[-20:])

            self.assertTrue(r["answer"]["ok"], r["answer"])
            record = r["answer"]["value"]
            self.assertEqual(record["filename"], "Track day.xrk")
            self.assertIn("speed", record["channels"])
            self.assertIn("latitude", record["channels"])
            self.assertIn("longitude", record["channels"])
            self.assertIn("rpm", record["channels"])
            self.assertIn("throttle_pct", record["channels"])
            self.assertEqual(record["device_info"]["source_file"], "Track day.xrk")
            data = record["data"]
            self.assertGreater(len(data), 50)
            middle = data[len(data) // 2]
            self.assertAlmostEqual(middle["speed"], 20.0, delta=0.3)
            self.assertAlmostEqual(middle["longitude"], 9.0, delta=1e-4)
            self.assertTrue(45.0 < middle["latitude"] < 45.002, middle)
            self.assertTrue(6000 <= middle["rpm"] <= 10000, middle)
            self.assertTrue(0 <= middle["throttle_pct"] <= 100, middle)
            self.assertIn("[fof_parser] Mapped %d channels, 2 laps" % len(record["channels"]), run.stderr_lines)

    def test_a_picked_file_whose_name_is_not_utf8_imports_under_the_name_the_page_was_shown(self):
        with DesktopSession(PROGRAM) as session:
            folder, program = self.install_program(session)
            shutil.copy2(REAL_LIBRARY, os.path.join(folder, "dlls", LIBRARY_NAME))
            logs = os.path.join(session.home, "logs")
            os.makedirs(logs)
            logger = os.path.join(logs, os.fsdecode(b"caf\xe9.xrk"))
            subprocess.run([TAGGED_SAMPLE_WRITER, logger], check=True)
            # A second file shown under the same name but never picked: the import must reach the picked one.
            with open(os.path.join(logs, os.fsdecode(b"caf\xe8.xrk")), "w") as f:
                f.write(DESCRIPTION)
            shown = os.fsencode(logger).decode("utf-8", "replace")

            session.program = program
            script = page_script(session, "latin1.js",
                                 "  const picked = await call('plugin:dialog|open', { options: {} });\n"
                                 "  report({ picked });\n"
                                 "  const answer = await call('parse_fof_file', { filePath: picked.value });\n"
                                 "  const read = await call('plugin:fs|read_file', { path: picked.value });\n"
                                 "  report({ answer, read: read.ok ? atob(read.value).length : read.error });")
            run = session.start(script=script, extra_env={"PACEWISE_TEST_DIALOG_PICK": logger})
            r = reports_of(run)
            self.assertEqual(run.close_window(run.window_id()), 0, run.stderr_lines[-20:])

            self.assertEqual(r["picked"], {"ok": True, "value": shown})
            self.assertTrue(r["answer"]["ok"], r["answer"])
            record = r["answer"]["value"]
            self.assertEqual(record["filename"], "caf\ufffd.xrk")
            self.assertEqual(record["device_info"]["source_file"], "caf\ufffd.xrk")
            self.assertIn("latitude", record["channels"])
            self.assertGreater(len(record["data"]), 50)
            self.assertEqual(r["read"], os.path.getsize(logger))

    def test_a_library_beside_the_logger_file_is_not_loaded(self):
        with DesktopSession(PROGRAM) as session:
            _, program = self.install_program(session)
            logs = os.path.join(session.home, "logs")
            os.makedirs(logs)
            logger = os.path.join(logs, "planted.xrk")
            with open(logger, "w") as f:
                f.write(DESCRIPTION)
            shutil.copy2(FAKE_LIBRARY, os.path.join(logs, LIBRARY_NAME))

            session.program = program
            run = session.start(script=import_script(session, "planted.js", logger))
            r = reports_of(run)
            self.assertEqual(run.close_window(run.window_id()), 0, run.stderr_lines[-20:])

            self.assertFalse(r["answer"]["ok"], r["answer"])
            self.assertTrue(r["answer"]["error"].startswith("Kelvane DLL not found.\n\n"), r["answer"])

    def test_a_library_in_the_current_folder_is_not_loaded_whatever_the_search_path(self):
        # Empty entries of LD_LIBRARY_PATH name the current folder for a bare-name load.
        with DesktopSession(PROGRAM) as session:
            _, program = self.install_program(session)
            current = os.path.join(session.root, "current")
            os.makedirs(current)
            shutil.copy2(FAKE_LIBRARY, os.path.join(current, LIBRARY_NAME))
            logger = os.path.join(current, "planted.xrk")
            with open(logger, "w") as f:
                f.write(DESCRIPTION)

            session.program = program
            for search_path in ("::", ":/usr/lib", "/usr/lib:"):
                run = session.start(script=import_script(session, "current.js", logger), cwd=current,
                                    extra_env={"LD_LIBRARY_PATH": search_path})
                r = reports_of(run)
                self.assertEqual(run.close_window(run.window_id()), 0, run.stderr_lines[-20:])
                self.assertFalse(r["answer"]["ok"], (search_path, r["answer"]))
                self.assertTrue(r["answer"]["error"].startswith("Kelvane DLL not found.\n\n"), r["answer"])


if __name__ == "__main__":
    run_tests(globals(), "program", "fake-library", "real-library", "tagged-sample-writer")
