#!/usr/bin/env python3
"""The real desktop program, signed in against FakeTelemetryService, checks a local HTTPS update
feed from its sidebar widget, installs the signed package over its own file and restarts into it;
a package whose signature does not verify is refused and the program file stays as it was."""

import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "desktop"))
from fake_telemetry_service import FakeService, build_page  # noqa: E402
from page_reports import PAGE_PRELUDE, reports_of  # noqa: E402
from run_program import DesktopSession  # noqa: E402
from test_paths import run_tests  # noqa: E402

PROGRAM = None
FRONTEND = None
HTTPS_SERVER = os.path.join(HERE, "..", "..", "src", "shell", "plugins", "tests", "https_file_server.py")
DRIVER = ("driver@example.test", "driver-pass-1")

# The package: a program that says it runs, with the arguments it got.
NEW_PROGRAM = """#!/bin/sh
printf '[test] {"newProgram": "0.3.0", "args": "%s"}\\n' "$*"
printf '[test] {"done": true}\\n'
"""

# Signs in when the form shows, asks the widget for updates and installs the offer.
PAGE_SCRIPT = PAGE_PRELUDE + r"""
(async () => {
  try {
    await signIn('%(email)s', '%(password)s');
    (await until(() => document.querySelector('.update-check-btn'), 'update button')).click();
    const banner = await until(() => document.querySelector('.update-banner'), 'update banner');
    report({ offer: banner.innerText });
    if (!document.querySelector('.update-install-btn')) throw new Error('no offer: ' + banner.innerText);
    // Every banner the widget shows on the way, however briefly.
    const headers = [];
    new MutationObserver(() => {
      const header = document.querySelector('.update-banner-header');
      if (header && headers.at(-1) !== header.textContent) headers.push(header.textContent);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
    document.querySelector('.update-install-btn').click();
    const error = await until(() => document.querySelector('.update-error-msg'), 'restart or error');
    report({ headers, error: error.textContent });
    report({ done: true });
  } catch (e) {
    report({ failed: String(e) });
  }
})();
""" % {"email": DRIVER[0], "password": DRIVER[1]}


# Signs in and asks the widget once; reports what it shows when the check has ended, with the
# widths of the sidebar and of the widget's banner (when one shows) against their boxes.
CHECK_SCRIPT = PAGE_PRELUDE + r"""
(async () => {
  try {
    await signIn('%(email)s', '%(password)s');
    (await until(() => document.querySelector('.update-check-btn'), 'update button')).click();
    const ended = await until(() => document.querySelector('.update-banner') ||
      [...document.querySelectorAll('.update-check-btn')].find((b) => b.textContent !== 'Check for updates'),
      'end of the check');
    const banner = document.querySelector('.update-banner');
    const sidebar = document.querySelector('.sidebar');
    report({ shows: (banner ?? ended).innerText,
             banner: banner && [banner.scrollWidth, banner.clientWidth],
             sidebar: [sidebar.scrollWidth, sidebar.clientWidth] });
    report({ done: true });
  } catch (e) {
    report({ failed: String(e) });
  }
})();
""" % {"email": DRIVER[0], "password": DRIVER[1]}


def run(argv):
    subprocess.run(argv, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


class HttpsFolder:
    """https_file_server.py serving a folder; ends when its stdin closes."""

    def __init__(self, root, cert, key):
        self.proc = subprocess.Popen([sys.executable, HTTPS_SERVER, root, cert, key],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.port = int(self.proc.stdout.readline())

    def url(self, name):
        return "https://127.0.0.1:%d/%s" % (self.port, name)

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(10)
        self.proc.stdout.close()


class DesktopUpdateTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="pacewise-update-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, ignore_errors=True)
        cls.site = os.path.join(cls.tmp, "site")
        os.makedirs(cls.site)
        cls.pub = os.path.join(cls.tmp, "publisher.pub")
        run(["minisign", "-G", "-W", "-f", "-p", cls.pub, "-s", os.path.join(cls.tmp, "publisher.key")])
        cls.cert, key = os.path.join(cls.tmp, "cert.pem"), os.path.join(cls.tmp, "key.pem")
        run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cls.cert,
             "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"])
        # Class clean-ups run even when the set-up fails half-way, so no server outlives the test
        # (an orphan holding the test's output open would keep CTest waiting).
        cls.https = HttpsFolder(cls.site, cls.cert, key)
        cls.addClassCleanup(cls.https.close)
        cls.service = FakeService(FRONTEND).__enter__()
        cls.addClassCleanup(cls.service.__exit__, None, None, None)
        cls.page = os.path.join(cls.tmp, "page")
        build_page(FRONTEND, cls.service.base_url, cls.page)

    def publish(self, name, tamper=False):
        package = os.path.join(self.site, name)
        with open(package, "w") as f:
            f.write(NEW_PROGRAM)
        run(["minisign", "-S", "-s", os.path.join(self.tmp, "publisher.key"), "-m", package,
             "-t", "pacewise 0.3.0"])
        if tamper:
            with open(package, "a") as f:
                f.write("echo injected\n")
        with open(package + ".minisig", "rb") as f:
            signature = base64.b64encode(f.read()).decode()
        feed = {"version": "0.3.0", "notes": "Faster uploads", "pub_date": "2026-12-01T10:00:00Z",
                "platforms": {"linux-x86_64": {"url": self.https.url(name), "signature": signature}}}
        with open(os.path.join(self.site, name + ".json"), "w") as f:
            json.dump(feed, f)
        return self.https.url(name + ".json")

    def installed_program(self, folder):
        """A copy of the program to update, so the build's own file is never replaced."""
        os.makedirs(folder)
        copy = os.path.join(folder, "pacewise")
        shutil.copy2(PROGRAM, copy)
        return copy

    def run_update(self, feed_url, program, finish):
        """Runs the program against the feed; `finish(reports, run)` runs while the session lasts."""
        with open(self.pub, "rb") as f:
            pubkey = base64.b64encode(f.read()).decode()
        env = {"PACEWISE_TEST_UPDATE_ENDPOINT": feed_url, "PACEWISE_TEST_UPDATE_PUBKEY": pubkey,
               "PACEWISE_TEST_UPDATE_CA_FILE": self.cert}
        with DesktopSession(program) as session:
            script = os.path.join(session.root, "update.js")
            with open(script, "w") as f:
                f.write(PAGE_SCRIPT)
            proc = session.start(script=script, page_dir=self.page, extra_env=env, args=("--from-test",))
            found = {}
            for report in proc.reports_until(lambda r: r.get("done") or "failed" in r, 120):
                found.update(report)
            if "failed" in found:
                raise AssertionError("page script failed: %s\nstderr: %s"
                                     % (found["failed"], "\n".join(proc.stderr_lines[-20:])))
            return finish(found, proc)

    def check_once(self, extra_env):
        with DesktopSession(PROGRAM) as session:
            script = os.path.join(session.root, "check.js")
            with open(script, "w") as f:
                f.write(CHECK_SCRIPT)
            proc = session.start(script=script, page_dir=self.page, extra_env=extra_env)
            found = reports_of(proc, timeout=120)
            self.assertEqual(proc.close_window(), 0)
            return found, proc.stderr_lines

    def test_a_build_with_the_placeholder_feed_asks_no_feed(self):
        # The debug build keeps the default feed, a placeholder on the example domain.
        found, stderr = self.check_once({})
        self.assertEqual(found["shows"], "✓ Up to date")
        self.assertIsNone(found["banner"])
        self.assertFalse([line for line in stderr if "updates.brenvo.example" in line], stderr)

    def test_a_long_failure_text_wraps_inside_the_sidebar(self):
        with socket.socket() as closed:
            closed.bind(("127.0.0.1", 0))  # bound, never listening: connections are refused
            feed = "https://127.0.0.1:%d/updates/%s/latest.json" % (closed.getsockname()[1], "x" * 90)
            found, _ = self.check_once({"PACEWISE_TEST_UPDATE_ENDPOINT": feed})
        self.assertIn("Update failed", found["shows"])
        self.assertIn(feed, found["shows"].replace("\n", ""))
        banner_scroll, banner_box = found["banner"]
        self.assertLessEqual(banner_scroll, banner_box, found)
        sidebar_scroll, sidebar_box = found["sidebar"]
        self.assertLessEqual(sidebar_scroll, sidebar_box, found)

    def test_the_widget_installs_the_signed_update_and_the_program_restarts_into_it(self):
        program = self.installed_program(os.path.join(self.tmp, "good"))
        found, code = self.run_update(self.publish("good.bin"), program, lambda r, p: (r, p.wait(30)))
        self.assertIn("v0.2.23 → v0.3.0", found["offer"])
        self.assertIn("Faster uploads", found["offer"])
        self.assertEqual(found.get("newProgram"), "0.3.0", found)
        self.assertEqual(found["args"], "--from-test", "restarted with the same arguments")
        self.assertEqual(code, 0)
        with open(program) as f:
            self.assertEqual(f.read(), NEW_PROGRAM)
        self.assertEqual(sorted(os.listdir(os.path.dirname(program))), ["pacewise"])

    def test_a_package_that_does_not_verify_is_refused_and_nothing_is_replaced(self):
        program = self.installed_program(os.path.join(self.tmp, "tampered"))
        with open(program, "rb") as f:
            before = f.read()
        found, code = self.run_update(self.publish("tampered.bin", tamper=True), program,
                                      lambda r, p: (r, p.close_window()))
        self.assertNotIn("newProgram", found)
        # The refusal may come before the page has drawn "Installing — relaunching shortly…".
        self.assertEqual((found["headers"][0], found["headers"][-1]), ("Downloading update…", "Update failed✕"))
        self.assertEqual(found["error"], "Update refused: the update's signature does not match the "
                                         "downloaded file; nothing was installed")
        self.assertEqual(code, 0, "the program went on running until its window was closed")
        with open(program, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(sorted(os.listdir(os.path.dirname(program))), ["pacewise"])


if __name__ == "__main__":
    run_tests(globals(), "program", "frontend")
