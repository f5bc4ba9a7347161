#!/usr/bin/env python3
"""The real desktop program signs in to FakeTelemetryService through its own HTTP and credential
plugins, and restores the sign-in from the system credential store after a restart."""

import os
import socket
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
DRIVER = ("driver@example.test", "driver-pass-1")

# Runs after every page load: signs in through the form when the page shows it, then reports
# what the signed-in frame shows.
PAGE_SCRIPT = PAGE_PRELUDE + r"""
(async () => {
  try {
    await until(() => document.querySelector('.auth-form, .sidebar .user-email'), 'page');
    let viaForm = false;
    if (!document.querySelector('.sidebar')) {
      viaForm = true;
      report({ formAt: location.pathname });
      type(document.getElementById('email'), '%(email)s');
      type(document.getElementById('password'), '%(password)s');
      document.querySelector('button[type=submit]').click();
    }
    const email = await until(() => document.querySelector('.sidebar .user-email'), 'signed-in frame');
    report({ viaForm, path: location.pathname, email: email.textContent,
             storageKeys: Object.keys(localStorage) });
  } catch (e) {
    report({ failed: String(e) });
  }
  report({ done: true });
})();
""" % {"email": DRIVER[0], "password": DRIVER[1]}


# Signs in through the form and reports the error the page shows.
FAILED_SIGN_IN = PAGE_PRELUDE + r"""
(async () => {
  try {
    await until(() => document.querySelector('.auth-form'), 'sign-in form');
    type(document.getElementById('email'), '%(email)s');
    type(document.getElementById('password'), '%(password)s');
    document.querySelector('button[type=submit]').click();
    const error = await until(() => document.querySelector('.alert-error'), 'error text');
    report({ error: error.textContent, path: location.pathname });
  } catch (e) {
    report({ failed: String(e) });
  }
  report({ done: true });
})();
""" % {"email": DRIVER[0], "password": DRIVER[1]}


class DesktopSignInTest(unittest.TestCase):
    def test_a_service_that_cannot_be_reached_reads_login_failed(self):
        with socket.socket() as closed, tempfile.TemporaryDirectory() as tmp:
            closed.bind(("127.0.0.1", 0))  # bound, never listening: connections are refused
            base_url = "http://127.0.0.1:%d/telemetry" % closed.getsockname()[1]
            page = os.path.join(tmp, "page")
            build_page(FRONTEND, base_url, page)
            with DesktopSession(PROGRAM) as session:
                script = os.path.join(session.root, "unreachable.js")
                with open(script, "w") as f:
                    f.write(FAILED_SIGN_IN)
                run = session.start(script=script, page_dir=page)
                r = reports_of(run, timeout=90)
                self.assertEqual(run.close_window(), 0)
        self.assertEqual(r["path"], "/login")
        self.assertEqual(r["error"], "Login failed")


    def test_sign_in_through_the_plugins_and_restore_it_after_a_restart(self):
        with FakeService(FRONTEND) as service, tempfile.TemporaryDirectory() as tmp:
            page = os.path.join(tmp, "page")
            build_page(FRONTEND, service.base_url, page)
            with DesktopSession(PROGRAM) as session:
                script = os.path.join(session.root, "signin.js")
                with open(script, "w") as f:
                    f.write(PAGE_SCRIPT)

                first = session.start(script=script, page_dir=page)
                r = reports_of(first)
                self.assertEqual(r["formAt"], "/login")
                self.assertEqual((r["viaForm"], r["path"], r["email"]), (True, "/dashboard", DRIVER[0]))
                self.assertEqual(r["storageKeys"], [], "no token in web view storage")
                log = service.log()
                login = next(e for e in log["log"] if e["path"] == "/auth/login")
                self.assertEqual(login["body"], {"email": DRIVER[0], "password": DRIVER[1]})
                self.assertIsNone(login["authorization"])
                self.assertEqual(first.close_window(), 0)

                second = session.start(script=script, page_dir=page)
                r = reports_of(second)
                self.assertEqual((r["viaForm"], r["path"], r["email"]), (False, "/dashboard", DRIVER[0]))
                self.assertEqual(second.close_window(), 0)

            log = service.log()
            profiles = [e for e in log["log"] if e["path"] == "/auth/profile"]
            # Run one starts signed out (no bearer); run two restores the stored access token.
            self.assertIsNone(profiles[0]["authorization"])
            self.assertEqual(profiles[-1]["status"], 200)
            self.assertRegex(profiles[-1]["authorization"] or "", r"^Bearer access-")
            connects = [e for e in log["wsLog"] if e["event"] == "connect"]
            self.assertTrue(connects and all(c["accepted"] for c in connects), connects)
            self.assertTrue(profiles[-1]["authorization"].endswith(connects[-1]["token"]))


if __name__ == "__main__":
    run_tests(globals(), "program", "frontend")
