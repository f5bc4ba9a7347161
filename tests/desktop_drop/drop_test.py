#!/usr/bin/python3
"""Drops from the desktop onto the upload page's drop zone, in the real program under Xvfb
against FakeTelemetryService: a GTK drag source offers files as a file manager does (only
text/uri-list) and real pointer input drags them onto the zone. A ".xrk" becomes the chosen file
as it is (never parsed: the parse road is the open dialog's) and goes out as a multipart upload;
a file of another kind, and a URI that names no local file, are refused with the page's text."""

import json
import os
import sys
import tempfile
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from drag_source import drag_uris  # noqa: E402
from fake_telemetry_service import FakeService, build_page  # noqa: E402
from page_reports import PAGE_PRELUDE  # noqa: E402
from run_program import DesktopSession, HarnessError  # noqa: E402
from test_paths import run_tests  # noqa: E402

PROGRAM = None
FRONTEND = None
DRIVER = ("driver@example.test", "driver-pass-1")
REFUSED = "Please drop a .vbo, .xrk, or .drk file"

# Not a logger file: a drop sends the bytes as they are, so any bytes do; these show that every
# one arrives (a blank, a non-ASCII letter, CRLF).
CONTENT = "dropped as it is: Température 21 °C\r\nsecond line\r\n"

# Signs in, opens the upload page, reports where the zone is, then reports each drop as the page
# takes it: the files it carries and what the zone and the form show after it. After the drop of
# the ".xrk" it fills the form and sends it.
PAGE_SCRIPT = PAGE_PRELUDE + r"""
(async () => {
  try {
    await signIn(%(email)s, %(password)s);
    const link = await until(() => [...document.querySelectorAll('.nav-item')]
      .find((a) => a.textContent.includes('Upload')), 'upload link');
    link.click();
    await until(() => location.pathname === '/upload' &&
      document.querySelector('#circuit option[value="demo-circuit"]'), 'upload page');
    // An error shown above the form moves the zone: each drop reports where it is now.
    const zoneCentre = () => {
      const zone = document.querySelector('.drop-zone').getBoundingClientRect();
      return { x: zone.x + zone.width / 2, y: zone.y + zone.height / 2 };
    };
    let hovered = false;
    addEventListener('dragover', () => {
      if (!hovered) report({ hovering: true });
      hovered = true;
    }, true);
    let drops = 0;
    const dropped = new Promise((resolve) => addEventListener('drop', (e) => {
      hovered = false;
      const files = [...(e.dataTransfer?.files ?? [])].map((f) => ({ name: f.name, size: f.size }));
      const n = ++drops;
      // What the zone shows once the page has taken the drop.
      setTimeout(() => {
        const state = { drop: n, files, trusted: e.isTrusted,
                        error: document.querySelector('.alert-error')?.textContent ?? null,
                        fileName: document.querySelector('.file-name')?.textContent ?? null,
                        size: document.querySelector('.file-size')?.textContent ?? null,
                        name: document.getElementById('name').value, zone: zoneCentre() };
        report(state);
        if (state.fileName) resolve();
      }, 200);
    }, true));
    report({ zone: zoneCentre() });
    await dropped;
    type(document.getElementById('circuit'), 'demo-circuit');
    type(document.getElementById('car'), 'MX-5');
    document.querySelector('button[type=submit]').click();
    await until(() => location.pathname.startsWith('/sessions/') ||
      document.querySelector('.alert-error'), 'the new session', 60000);
    report({ path: location.pathname, errors: [...document.querySelectorAll('.alert-error')].map((e) => e.textContent),
             vboDir: Object.keys(localStorage).filter((k) => k.startsWith('vboDir:')) });
  } catch (e) {
    report({ failed: String(e) });
  }
  report({ done: true });
})();
"""


def window_origin(session, window):
    shown = dict(line.split("=", 1) for line in
                 session.x11(["xdotool", "getwindowgeometry", "--shell", str(window)]).split())
    return int(shown["X"]), int(shown["Y"])


def file_uri(path):
    return "file://" + urllib.parse.quote(path)


class DesktopDropTest(unittest.TestCase):
    def test_files_dropped_from_a_drag_source_reach_the_drop_zone(self):
        with FakeService(FRONTEND) as service, tempfile.TemporaryDirectory() as tmp:
            page = os.path.join(tmp, "page")
            build_page(FRONTEND, service.base_url, page)
            with DesktopSession(PROGRAM) as session:
                # Outside the home: a dropped file is the user's choice wherever it lies.
                folder = os.path.join(session.root, "Track days")
                os.makedirs(folder)
                logger = os.path.join(folder, "Rennstrecke Süd 1.xrk")
                with open(logger, "wb") as f:
                    f.write(CONTENT.encode("utf-8"))
                notes = os.path.join(folder, "notes.txt")
                with open(notes, "w") as f:
                    f.write("not telemetry\n")
                script = os.path.join(session.root, "drop.js")
                with open(script, "w") as f:
                    f.write(PAGE_SCRIPT % {"email": json.dumps(DRIVER[0]), "password": json.dumps(DRIVER[1])})
                run = session.start(script=script, page_dir=page)
                window = run.window_id()
                left, top = window_origin(session, window)
                reports = []

                def next_of(key):
                    try:
                        found = run.reports_until(lambda r: key in r or "failed" in r)
                    except HarnessError as error:
                        self.fail("no %s from the page: %s\nreports: %s" % (key, error, reports))
                    reports.extend(found)
                    if "failed" in found[-1]:
                        self.fail("page script failed: %s\nreports: %s" % (found[-1], reports))
                    return found[-1]

                zone = next_of("zone")["zone"]
                # A file of another kind, one of another machine, then the logger file first of two.
                drops = [[file_uri(notes)], ["file://files.example.net" + urllib.parse.quote(logger)],
                         [file_uri(logger), file_uri(notes)]]
                seen = []
                for uris in drops:
                    target = (left + int(zone["x"]), top + int(zone["y"]))
                    drag_uris(session, uris, target, lambda: next_of("hovering"))
                    seen.append(next_of("drop"))
                    zone = seen[-1]["zone"]
                done = run.reports_until(lambda r: r.get("done") or "failed" in r)
                reports.extend(done)
                self.assertEqual(run.close_window(), 0)
                context = "\nreports: %s\nstderr:\n%s" % (json.dumps(reports), "\n".join(run.stderr_lines[-30:]))

            size = len(CONTENT.encode("utf-8"))
            refused_kind, refused_host, accepted = seen
            # A file of another kind reaches the page as a file and is refused by the zone.
            self.assertEqual(refused_kind["files"], [{"name": "notes.txt", "size": 14}], context)
            self.assertEqual((refused_kind["error"], refused_kind["fileName"]), (REFUSED, None), context)
            # A file of another machine is none the program can read: the drop carries no file.
            self.assertEqual(refused_host["files"], [], context)
            self.assertEqual((refused_host["error"], refused_host["fileName"]), (REFUSED, None), context)
            # The first dropped file is the chosen one; the session name follows its name.
            self.assertEqual(accepted["files"], [{"name": "Rennstrecke Süd 1.xrk", "size": size},
                                                 {"name": "notes.txt", "size": 14}], context)
            self.assertEqual((accepted["error"], accepted["fileName"], accepted["size"], accepted["name"]),
                             (None, "Rennstrecke Süd 1.xrk", "%.1f KB" % (size / 1024), "Rennstrecke Süd 1"),
                             context)
            finished = {k: v for r in reports for k, v in r.items() if k in ("path", "errors", "vboDir")}
            self.assertRegex(finished["path"], r"^/sessions/[^/]+$", context)
            self.assertEqual(finished["errors"], [], context)
            # A dropped file leaves no folder behind for the session's videos.
            self.assertEqual(finished["vboDir"], [], context)

            uploads = [e for e in service.log()["log"] if e["path"].startswith("/telemetry/upload")]
            self.assertEqual([(e["method"], e["path"], e["status"]) for e in uploads],
                             [("POST", "/telemetry/upload", 201)], context)
            sent = uploads[0]["multipart"]["files"]["file"]
            self.assertEqual((sent["name"], sent["size"], sent["text"]), ("Rennstrecke Süd 1.xrk", size, CONTENT))

    def test_a_dropped_vbo_file_of_hours_goes_out_whole(self):
        # Larger than any message between the page and the program may be: it goes from disk.
        line = b"008 100000.00 +02700.00000 -00540.00000 120.5 21\r\n"
        with FakeService(FRONTEND) as service, tempfile.TemporaryDirectory() as tmp:
            page = os.path.join(tmp, "page")
            build_page(FRONTEND, service.base_url, page)
            with DesktopSession(PROGRAM) as session:
                vbo = os.path.join(session.home, "Quali 3.vbo")
                with open(vbo, "wb") as f:
                    f.write(b"File created on 14/06/2026\r\n\r\n[data]\r\n")
                    f.write(line * (160 * 1024 * 1024 // len(line)))
                size = os.path.getsize(vbo)
                script = os.path.join(session.root, "drop.js")
                with open(script, "w") as f:
                    f.write(PAGE_SCRIPT % {"email": json.dumps(DRIVER[0]), "password": json.dumps(DRIVER[1])})
                run = session.start(script=script, page_dir=page)
                window = run.window_id()
                left, top = window_origin(session, window)
                reports = run.reports_until(lambda r: "zone" in r or "failed" in r)
                zone = reports[-1]["zone"]
                drag_uris(session, [file_uri(vbo)], (left + int(zone["x"]), top + int(zone["y"])),
                          lambda: reports.extend(run.reports_until(lambda r: "hovering" in r or "failed" in r)))
                reports.extend(run.reports_until(lambda r: r.get("done") or "failed" in r, timeout=300))
                self.assertEqual(run.close_window(), 0)
                context = "\nreports: %s\nstderr:\n%s" % (json.dumps(reports), "\n".join(run.stderr_lines[-30:]))

            finished = {k: v for r in reports for k, v in r.items() if k in ("path", "errors", "failed")}
            self.assertNotIn("failed", finished, context)
            self.assertRegex(finished["path"], r"^/sessions/[^/]+$", context)
            self.assertEqual(finished["errors"], [], context)
            uploads = [e for e in service.log()["log"] if e["path"].startswith("/telemetry/upload")]
            self.assertEqual([(e["method"], e["path"], e["status"]) for e in uploads],
                             [("POST", "/telemetry/upload", 201)], context)
            sent = uploads[0]["multipart"]["files"]["file"]
            self.assertEqual((sent["name"], sent["size"]), ("Quali 3.vbo", size), context)


if __name__ == "__main__":
    run_tests(globals(), "program", "frontend")
