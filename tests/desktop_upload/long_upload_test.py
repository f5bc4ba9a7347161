#!/usr/bin/env python3
"""A long session through the real desktop program: a logger file of about 100 MB (hours of
logging, built by the long-run writer) is picked, parsed by the real library and uploaded whole
through the shell's HTTP plugin to FakeTelemetryService, which answers uploads only 90 s after
their body has arrived. First an upload cancelled while its body goes out, after which the
service still answers; then the whole upload, which must wait for the late answer and reach the
session page without the progress falling back, or a cancel being offered, once the body is out."""

import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from fake_telemetry_service import FakeService, build_page  # noqa: E402
from page_reports import PAGE_PRELUDE, reports_of  # noqa: E402
from run_program import DesktopSession  # noqa: E402
from test_paths import run_tests  # noqa: E402
from upload_test import OPEN_AND_PICK, beside_real_library  # noqa: E402

PROGRAM = None
FRONTEND = None
REAL_LIBRARY = None
LONG_RUN_WRITER = None
# Longer than the minute after which the shell's client used to give up on a silent service.
REPLY_DELAY_MS = 90000
FILE_MB = 100

# Signs in, picks the file through the dialog button and fills the form; cancels the first
# upload while its body goes out; sends again and follows the progress line until the session
# page (or an error) shows.
PAGE_SCRIPT = PAGE_PRELUDE + r"""
const progressLine = () => document.querySelector('.upload-progress .ws-progress-info')?.textContent ?? null;
const submit = () => document.querySelector('button[type=submit]');
(async () => {
  try {
%(open_and_pick)s    const summary = await until(() => document.querySelector('.parse-success'), 'parse summary', 600000);
    report({ summary: summary.textContent });
    type(document.getElementById('circuit'), 'demo-circuit');
    type(document.getElementById('car'), 'MX-5');

    // Cancelled while the body goes out.
    submit().click();
    const sending = await until(() => {
      const line = progressLine();
      const m = line && /Sending parsed data… ([\d.]+) of/.exec(line);
      return m && Number(m[1]) > 0 ? line : null;
    }, 'bytes going out', 120000);
    const cancel = await until(() => document.querySelector('.upload-cancel'), 'Cancel Upload');
    report({ cancelAt: sending, cancelText: cancel.textContent });
    cancel.click();
    await until(() => submit() && submit().textContent === 'Upload & Process' && !submit().disabled,
      'the form again', 60000);
    report({ afterCancel: { path: location.pathname,
                            errors: [...document.querySelectorAll('.alert-error')].map((e) => e.textContent) } });
    // The whole upload, followed until the session page.
    const seen = [];
    let cancelWhileWaiting = false;
    submit().click();
    const started = Date.now();
    for (;;) {
      const line = progressLine();
      if (line !== null && seen[seen.length - 1] !== line) seen.push(line);
      if (line?.startsWith('Sent ') && document.querySelector('.upload-cancel')) cancelWhileWaiting = true;
      if (location.pathname.startsWith('/sessions/') || document.querySelector('.alert-error')) break;
      if (Date.now() - started > 600000) throw new Error('no end of the upload; lines: ' + seen.slice(-5).join(' | '));
      await new Promise((r) => setTimeout(r, 50));
    }
    report({ path: location.pathname, seconds: (Date.now() - started) / 1000,
             errors: [...document.querySelectorAll('.alert-error')].map((e) => e.textContent),
             lines: seen, cancelWhileWaiting });
  } catch (e) {
    report({ failed: String(e) });
  }
  report({ done: true });
})();
"""


class DesktopLongUploadTest(unittest.TestCase):
    def test_a_long_session_waits_for_a_late_answer_and_a_cancel_leaves_the_service_up(self):
        with FakeService(FRONTEND, args=["--upload-reply-delay-ms", str(REPLY_DELAY_MS)]) as service, \
                tempfile.TemporaryDirectory() as tmp:
            page = os.path.join(tmp, "page")
            build_page(FRONTEND, service.base_url, page)
            with DesktopSession(PROGRAM) as session:
                beside_real_library(session, PROGRAM, REAL_LIBRARY)
                logger = os.path.join(session.home, "logs", "Long run.xrk")
                os.makedirs(os.path.dirname(logger))
                subprocess.run([LONG_RUN_WRITER, logger, str(FILE_MB)], check=True, stdout=subprocess.DEVNULL)
                script = os.path.join(session.root, "long.js")
                with open(script, "w") as f:
                    f.write(PAGE_SCRIPT % {"open_and_pick": OPEN_AND_PICK})
                started = time.monotonic()
                run = session.start(script=script, page_dir=page,
                                    extra_env={"PACEWISE_TEST_DIALOG_PICK": logger})
                r = {}
                for report in run.reports_until(lambda x: "afterCancel" in x or x.get("done") or "failed" in x,
                                                900):
                    r.update(report)
                if "afterCancel" not in r:
                    reports_of(run, timeout=60)
                    self.fail("no cancel: %s" % r)
                # The service still answers after the client went away mid-body, and has seen
                # it go (the connection closes after the page has its answer).
                deadline = time.monotonic() + 60
                while True:
                    after_cancel = service.log()
                    if after_cancel["dropped"] or time.monotonic() > deadline:
                        break
                    time.sleep(0.2)
                r.update(reports_of(run, timeout=900))
                print("program run: %.0f s, the whole upload %.0f s" % (time.monotonic() - started, r["seconds"]),
                      file=sys.stderr)
                self.assertEqual(run.close_window(), 0)

            self.assertRegex(r["summary"], r"^Parsed [\d.,\s\u202f]+ data points")
            # The cancel: the form as it was, no error; the service answered and saw the client go.
            self.assertEqual(r["cancelText"], "Cancel Upload")
            self.assertEqual(r["afterCancel"], {"path": "/upload", "errors": []})
            self.assertEqual(after_cancel["dropped"], [{"method": "POST", "path": "/telemetry/upload-parsed"}],
                             [(e["method"], e["path"], e["status"], e["size"]) for e in after_cancel["log"]])

            # The whole upload reached the session page after the late answer.
            self.assertEqual(r["errors"], [])
            self.assertRegex(r["path"], r"^/sessions/[^/]+$")
            self.assertGreater(r["seconds"], REPLY_DELAY_MS / 1000)
            # Once the body was out the line said so until the answer; it never went back to the
            # start of an upload.
            lines = r["lines"]
            going = [i for i, line in enumerate(lines) if line.startswith("Sending parsed data")]
            self.assertTrue(going, lines)
            self.assertFalse([line for line in lines[going[0]:] if "Preparing upload" in line], lines)
            sent = [i for i, line in enumerate(lines) if line.startswith("Sent ")]
            self.assertTrue(sent, lines)
            self.assertFalse([line for line in lines[sent[0]:] if "Sending parsed data" in line], lines)
            mib = re.match(r"Sent ([\d.]+) MiB — waiting for the service to answer…", lines[sent[0]])
            self.assertIsNotNone(mib, lines[sent[0]])
            # The service has the whole body then: a cancel would no longer keep the session from
            # being made, so none is offered.
            self.assertFalse(r["cancelWhileWaiting"])

            log = service.log()
            uploads = [e for e in log["log"] if e["path"] == "/telemetry/upload-parsed"]
            # The cancelled body never reached the log; only the whole one did.
            self.assertEqual([(e["method"], e["status"]) for e in uploads], [("POST", 201)], uploads)
            body = uploads[0]["size"]
            self.assertGreater(body, 256 * 2 ** 20)
            self.assertAlmostEqual(float(mib.group(1)), body / 2 ** 20, delta=0.06)
            self.assertRegex(uploads[0]["query"], r"name=Long(\+|%20)run&car=MX-5&")


if __name__ == "__main__":
    run_tests(globals(), "program", "frontend", "real-library", "long-run-writer")
