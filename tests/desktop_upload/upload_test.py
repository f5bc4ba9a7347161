#!/usr/bin/env python3
"""The upload page in the real desktop program: a signed-in driver picks a file through the open
dialog and sends it through the shell's HTTP plugin to FakeTelemetryService: a ".vbo" file as a
multipart upload, and a built tagged logger file, parsed by the real library in the program's
folder, as the parsed upload."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from fake_telemetry_service import FakeService, build_page  # noqa: E402
from page_reports import PAGE_PRELUDE, reports_of  # noqa: E402
from run_program import DesktopSession  # noqa: E402
from test_paths import run_tests  # noqa: E402

PROGRAM = None
FRONTEND = None
REAL_LIBRARY = None
TAGGED_SAMPLE_WRITER = None
LIBRARY_NAME = "Kelvane-2022-64-ReleaseU.so"
DRIVER = ("driver@example.test", "driver-pass-1")

# A small ".vbo" file: its text with a non-ASCII name of a channel and CRLF line ends, so that
# the test sees every byte arrive as it was.
VBO_TEXT = ("File created on 14/03/2026 at 10:00:00\r\n\r\n[header]\r\nsatellites\r\ntime\r\n"
            "latitude\r\nlongitude\r\nvelocity kmh\r\nTempérature\r\n\r\n[data]\r\n"
            "008 100000.00 +02700.00000 -00540.00000 120.5 21\r\n"
            "008 100000.10 +02700.00010 -00540.00000 121.0 21\r\n")

# Signs in, goes to the upload page through the sidebar and picks through the dialog button.
OPEN_AND_PICK = r"""    await signIn('%(email)s', '%(password)s');
    const link = await until(() => [...document.querySelectorAll('.nav-item')]
      .find((a) => a.textContent.includes('Upload')), 'upload link');
    link.click();
    await until(() => location.pathname === '/upload' &&
      document.querySelector('#circuit option[value="demo-circuit"]'), 'upload page');
    document.querySelector('.drop-zone').click();
""" % {"email": DRIVER[0], "password": DRIVER[1]}

# Signs in, picks the ".vbo" through the dialog, waits for its size, fills the form and sends it.
VBO_SCRIPT = PAGE_PRELUDE + r"""
(async () => {
  try {
%(open_and_pick)s    const size = await until(() => document.querySelector('.file-size'), 'file size');
    report({ size: size.textContent, fileName: document.querySelector('.file-name')?.textContent,
             name: document.getElementById('name').value });
    type(document.getElementById('circuit'), 'demo-circuit');
    type(document.getElementById('car'), 'MX-5');
    document.querySelector('button[type=submit]').click();
    await until(() => location.pathname.startsWith('/sessions/') ||
      document.querySelector('.alert-error'), 'the new session', 60000);
    report({ path: location.pathname, errors: [...document.querySelectorAll('.alert-error')].map((e) => e.textContent),
             vboDir: Object.keys(localStorage).filter((k) => k.startsWith('vboDir:'))
               .map((k) => localStorage.getItem(k)) });
  } catch (e) {
    report({ failed: String(e) });
  }
  report({ done: true });
})();
""" % {"open_and_pick": OPEN_AND_PICK}

# Signs in through the form, goes to the upload page through the sidebar, picks through the
# dialog button, waits for the parse summary, fills the form and sends it.
PAGE_SCRIPT = PAGE_PRELUDE + r"""
(async () => {
  try {
%(open_and_pick)s    const summary = await until(() => document.querySelector('.parse-success'), 'parse summary');
    report({ summary: summary.textContent,
             fileName: document.querySelector('.file-name')?.textContent,
             name: document.getElementById('name').value,
             grouped: (1234567).toLocaleString() });
    type(document.getElementById('circuit'), 'demo-circuit');
    type(document.getElementById('car'), 'MX-5');
    document.querySelector('button[type=submit]').click();
    await until(() => location.pathname.startsWith('/sessions/'), 'the new session', 60000);
    report({ path: location.pathname, errors: [...document.querySelectorAll('.alert-error')].map((e) => e.textContent) });
    // The body the page used to send: the whole record through the bridge, parsed and written
    // again by the page.
    const bridge = window.webkit.messageHandlers.pacewise;
    const whole = await bridge.postMessage({ cmd: 'parse_fof_file', args: { filePath: %(logger)s } });
    report({ pageBody: JSON.stringify(JSON.parse(whole)) });
  } catch (e) {
    report({ failed: String(e) });
  }
  report({ done: true });
})();
""" % {"open_and_pick": OPEN_AND_PICK, "logger": "%(logger)s"}


def beside_real_library(session, program, library):
    """Runs `session` with a copy of the program in a folder of its own, the library in its
    `dlls/` as it is installed."""
    folder = os.path.join(session.root, "program")
    os.makedirs(os.path.join(folder, "dlls"))
    session.program = os.path.join(folder, "pacewise")
    shutil.copy2(program, session.program)
    shutil.copy2(library, os.path.join(folder, "dlls", LIBRARY_NAME))


class DesktopUploadTest(unittest.TestCase):
    def upload_picked_vbo(self, write_vbo):
        """Picks the ".vbo" that `write_vbo(path)` writes and sends it; answers the page's
        reports, the service's upload entries and the file's size."""
        with FakeService(FRONTEND) as service, tempfile.TemporaryDirectory() as tmp:
            page = os.path.join(tmp, "page")
            build_page(FRONTEND, service.base_url, page)
            with DesktopSession(PROGRAM) as session:
                vbo = os.path.join(session.home, "runs", "Quali 1.vbo")
                os.makedirs(os.path.dirname(vbo))
                write_vbo(vbo)
                size = os.path.getsize(vbo)
                script = os.path.join(session.root, "vbo.js")
                with open(script, "w") as f:
                    f.write(VBO_SCRIPT)
                run = session.start(script=script, page_dir=page,
                                    extra_env={"PACEWISE_TEST_DIALOG_PICK": vbo})
                r = reports_of(run, timeout=240)
                self.assertEqual(run.close_window(), 0)
            self.assertEqual((r["fileName"], r["name"], r["size"]),
                             ("Quali 1.vbo", "Quali 1", "%.1f KB" % (size / 1024)))
            self.assertEqual(r["errors"], [])
            self.assertRegex(r["path"], r"^/sessions/[^/]+$")
            self.assertEqual(r["vboDir"], [os.path.dirname(vbo)])
            uploads = [e for e in service.log()["log"] if e["path"].startswith("/telemetry/upload")]
            return uploads, size

    # Hours of logging make a ".vbo" of hundreds of MB: the program sends it from the disk, the
    # page never holds it (nor the bridge carries it).
    def test_a_picked_vbo_file_of_hours_goes_out_whole(self):
        line = b"008 100000.00 +02700.00000 -00540.00000 120.5 21\r\n"
        def write_long(path):
            with open(path, "wb") as f:
                f.write(VBO_TEXT.encode("utf-8"))
                f.write(line * (160 * 1024 * 1024 // len(line)))
        uploads, size = self.upload_picked_vbo(write_long)
        self.assertGreater(size, 150 * 1024 * 1024)
        self.assertEqual([(e["method"], e["status"]) for e in uploads], [("POST", 201)])
        form = uploads[0]["multipart"]
        self.assertNotIn("error", form)
        self.assertEqual(form["order"], ["file", "name", "car", "date"])
        self.assertEqual((form["files"]["file"]["name"], form["files"]["file"]["size"]), ("Quali 1.vbo", size))

    def test_a_picked_vbo_file_goes_through_the_http_plugin_as_a_multipart_upload(self):
        def write_small(path):
            with open(path, "wb") as f:
                f.write(VBO_TEXT.encode("utf-8"))
        uploads, size = self.upload_picked_vbo(write_small)
        self.assertEqual([(e["method"], e["path"], e["status"]) for e in uploads],
                         [("POST", "/telemetry/upload", 201)])
        entry = uploads[0]
        self.assertRegex(entry["authorization"] or "", r"^Bearer access-")
        # The circuit goes in the query; name, car and date in the form, after the file.
        self.assertRegex(entry["query"], r"^\?circuit_id=demo-circuit&process_smoothing=true&")
        form = entry["multipart"]
        self.assertNotIn("error", form)
        self.assertEqual(form["order"], ["file", "name", "car", "date"])
        self.assertEqual((form["fields"]["name"], form["fields"]["car"]), ("Quali 1", "MX-5"))
        self.assertRegex(form["fields"]["date"], r"^\d{4}-\d{2}-\d{2}$")
        sent = form["files"]["file"]
        self.assertEqual((sent["name"], sent["size"], sent["text"]), ("Quali 1.vbo", size, VBO_TEXT))

    def test_a_picked_logger_file_is_parsed_and_posted_as_the_parsed_upload(self):
        with FakeService(FRONTEND) as service, tempfile.TemporaryDirectory() as tmp:
            page = os.path.join(tmp, "page")
            build_page(FRONTEND, service.base_url, page)
            with DesktopSession(PROGRAM) as session:
                beside_real_library(session, PROGRAM, REAL_LIBRARY)
                # Ten seconds of fixes at 10 Hz driving north at 20 m/s, and one lap.
                logger = os.path.join(session.home, "logs", "Track day.xrk")
                os.makedirs(os.path.dirname(logger))
                subprocess.run([TAGGED_SAMPLE_WRITER, logger], check=True)
                script = os.path.join(session.root, "upload.js")
                with open(script, "w") as f:
                    f.write(PAGE_SCRIPT % {"logger": json.dumps(logger)})

                run = session.start(script=script, page_dir=page,
                                    extra_env={"PACEWISE_TEST_DIALOG_PICK": logger})
                r = reports_of(run)
                self.assertEqual(run.close_window(), 0)

            self.assertEqual((r["fileName"], r["name"]), ("Track day.xrk", "Track day"))
            self.assertEqual(r["errors"], [])
            self.assertTrue(any(line.startswith("[fof_parser] Mapped ") and line.endswith(", 2 laps")
                                for line in run.stderr_lines), run.stderr_lines[-20:])

            uploads = [e for e in service.log()["log"] if e["path"].startswith("/telemetry/upload")]
            self.assertEqual([(e["method"], e["path"], e["status"]) for e in uploads],
                             [("POST", "/telemetry/upload-parsed", 201)])
            entry = uploads[0]
            self.assertRegex(entry["authorization"] or "", r"^Bearer access-")
            self.assertRegex(entry["query"], r"^\?circuit_id=demo-circuit&.*&name=Track(\+|%20)day&car=MX-5&date=")
            # The record went from the program's side, byte for byte what the page used to send.
            self.assertEqual(entry["bodyText"], r["pageBody"])
            record = json.loads(entry["bodyText"])
            self.assertEqual(record["filename"], "Track day.xrk")
            self.assertEqual(record["device_info"]["source_file"], "Track day.xrk")
            self.assertIn("latitude", record["channels"])
            data = record["data"]
            rate = record["sample_rate"]
            # The count is grouped as the page's locale groups digits.
            separator = r["grouped"][1] if len(r["grouped"]) > 7 else ""
            self.assertEqual(r["summary"], "Parsed {} data points ({:.1f}s, {} Hz) from {}".format(
                "{:,}".format(len(data)).replace(",", separator), record["duration_seconds"], int(rate) if rate == int(rate) else rate,
                record["device_info"]["device"]))
            middle = data[len(data) // 2]
            self.assertAlmostEqual(middle["speed"], 20.0, delta=0.3)
            self.assertAlmostEqual(middle["longitude"], 9.0, delta=1e-4)
            self.assertTrue(45.0 < middle["latitude"] < 45.002, middle)
            self.assertRegex(r["path"], r"^/sessions/[^/]+$")


if __name__ == "__main__":
    run_tests(globals(), "program", "frontend", "real-library", "tagged-sample-writer")
