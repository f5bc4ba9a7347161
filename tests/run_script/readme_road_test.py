#!/usr/bin/env python3
"""The README's road as a new user takes it: the fake service started, `scripts/run.sh` building
the release program with its service address at it, then the program from the release build's
own folders (nothing copied into place) signing in, importing a built logger file picked in its
open dialog and uploading it, and the session page showing the file's lap. The release build has
no test seams: the page is used through its accessible tree with real pointer and key input."""

import argparse
import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "desktop"))
from accessible_window import ACCESSIBLE_ENV, AccessibleWindow, focus_window, has_state, hold_keys  # noqa: E402
from fake_telemetry_service import FakeService  # noqa: E402
from run_program import DesktopSession  # noqa: E402
from remembered_address import RememberedAddress  # noqa: E402

ARGS = None
DRIVER = ("driver@example.test", "driver-pass-1")
LIBRARY = "Kelvane-2022-64-ReleaseU.so"


def run_script(base_url=None):
    env = {k: v for k, v in os.environ.items()
           if k not in ("PACEWISE_RUN_PRESET", "PACEWISE_API_BASE_URL", "VITE_API_BASE_URL")}
    if base_url:
        env["PACEWISE_API_BASE_URL"] = base_url
    done = subprocess.run(["bash", "scripts/run.sh", "--build-only"], cwd=ARGS.repo, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=1500)
    if done.returncode != 0:
        raise AssertionError("run.sh failed (%d):\n%s\n%s" % (done.returncode, done.stdout[-3000:],
                                                              done.stderr[-3000:]))


class ReadmeRoad(unittest.TestCase):
    def test_the_release_program_imports_and_uploads_a_logger_file_picked_in_its_dialog(self):
        release = os.path.join(ARGS.repo, "build", "release", "src")
        remembered = RememberedAddress(ARGS.repo)
        try:
            with FakeService(os.path.join(ARGS.repo, "src-frontend")) as service:
                run_script(service.base_url)
                self.assertTrue(os.path.isfile(os.path.join(release, "dlls", LIBRARY)))
                with DesktopSession(os.path.join(release, "pacewise")) as session:
                    logger = os.path.join(session.home, "logs", "Track day.xrk")
                    os.makedirs(os.path.dirname(logger))
                    subprocess.run([ARGS.tagged_sample_writer, logger], check=True)

                    run = session.start(extra_env=ACCESSIBLE_ENV)
                    window = run.window_id()
                    focus_window(session, "Korvin Telemetry")
                    page = AccessibleWindow(session, "pacewise")
                    page.type_into(page.by_role("entry", "Email"), DRIVER[0])
                    page.type_into(page.by_role("password text", "Password"), DRIVER[1])
                    page.click(page.by_role("push button", "Sign In"))
                    page.click(page.by_role("link", "Upload VBO"))
                    # The zone moves down when the logger tip shows, with the text that names logger files.
                    page.click(page.by_text("Drop your .vbo / .xrk / .drk file here or click to browse"))

                    # The chooser's location field takes a typed path; its Open button is
                    # enabled once the chooser has found the file.
                    focus_window(session, "Open File")
                    hold_keys(session, "ctrl+l", lambda: page.find(
                        "the location field on the screen", lambda n, r, nm, t: r in ("text", "entry")
                        and has_state(n, "FOCUSED") and has_state(n, "SHOWING")))
                    session.x11(["xdotool", "type", "--delay", "20", logger])
                    # A loaded machine may show the chooser's location field anew while the path
                    # is typed, so the path is looked for in whichever field shows it.
                    page.find("the typed path", lambda n, r, nm, t: r in ("text", "entry")
                              and t == logger and has_state(n, "SHOWING"))
                    page.click(page.enabled("push button", "Open"))
                    summary = page.by_text("data points", timeout=120)
                    shown = page.text(summary)

                    # Sent on to the fake service, the file comes back as the session's lap. The
                    # circuit is chosen in the select's open list with the keyboard, and Return
                    # in the last field sends the form.
                    page.click(page.enabled("combo box", "Circuit"))
                    page.on_screen("menu item", "Demo Circuit")
                    session.x11(["xdotool", "key", "Down", "Return"])
                    page.find("the circuit chosen", lambda n, r, nm, t: r == "menu item"
                              and nm == "Demo Circuit" and has_state(n, "SELECTED"))
                    page.type_into(page.by_role("entry", "Car"), "Kart")
                    session.x11(["xdotool", "key", "Return"])
                    page.click(page.by_role("push button", "Timing", timeout=120))
                    lap = page.find("a lap time", lambda n, r, nm, t: r == "table cell"
                                    and re.fullmatch(r"[\d:]+\.\d{3}s", t))
                    timed = page.text(lap)
                    self.assertEqual(run.close_window(window), 0)
                uploads = [e for e in service.log()["log"] if e["path"] == "/telemetry/upload-parsed"]

            summary = re.search(r"Parsed ([\d,]+) data points \([\d.]+s, [\d.]+ Hz\) from VANTOR Data Logger$",
                                shown)
            self.assertTrue(summary, shown)
            dlls = os.path.join(release, "dlls")
            self.assertTrue(any(line.startswith("[fof_parser] DLL search paths: ") and dlls in line
                                for line in run.stderr_lines), run.stderr_lines)
            # The dialog, driven as a hand drives it, leaves nothing on the console.
            self.assertEqual([line for line in run.stderr_lines if "gtk_widget_event" in line], [])
            done = [line for line in run.stderr_lines if line.startswith("[fof_parser] Done: ")]
            self.assertEqual(len(done), 1, run.stderr_lines)
            points = re.match(r"^\[fof_parser\] Done: (\d+) points", done[0]).group(1)
            self.assertEqual(points, summary.group(1).replace(",", ""))
            self.assertEqual([e["status"] for e in uploads], [201])
            self.assertEqual(len(uploads[0]["body"]["data"]), int(points))
            # The writer's file: 1000 points 10 ms apart.
            self.assertEqual(timed, "9.990s")
        finally:
            # The tree as it was: the address remembered before, and the page built against it.
            remembered.restore()
            run_script()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    parser.add_argument("--tagged-sample-writer", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.repo = os.path.abspath(ARGS.repo)
    ARGS.tagged_sample_writer = os.path.abspath(ARGS.tagged_sample_writer)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
