#!/usr/bin/env python3
"""The real program under Xvfb when its web process ends under it: the end is logged and the page
comes back; a message nested too deep for WebKit is refused before it can take the process down."""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_reports import page_script  # noqa: E402
from run_program import EVENT_BOUND, DesktopSession  # noqa: E402
from test_paths import run_tests  # noqa: E402

PROGRAM = None

# Each load reports how many loads this page has seen (local storage outlives the web process),
# once the interface has mounted, and whether the bridge answers.
LOAD_REPORT = r"""
  while (!document.getElementById('root').childElementCount)
    await new Promise((resolve) => setTimeout(resolve, 50));
  const loads = Number(localStorage.getItem('web-process-test-loads') || 0) + 1;
  localStorage.setItem('web-process-test-loads', String(loads));
  report({ loads, href: location.href, fof: await call('is_fof_supported', {}) });
"""


def web_processes(run):
    """The ids of the program's WebKit web processes."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/comm" % entry) as f:
                name = f.read().strip()
        except OSError:
            continue
        if int(fields[1]) == run.proc.pid and name.startswith("WebKitWebProces"):
            found.append(int(entry))
    return found


def stderr_line(run, prefix, timeout=EVENT_BOUND):
    """The first line of standard error that starts with `prefix`, waiting for it."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for line in list(run.stderr_lines):
            if line.startswith(prefix):
                return line
        time.sleep(0.1)
    raise AssertionError("no line %r on standard error:\n%s" % (prefix, "\n".join(run.stderr_lines[-20:])))


class WebProcessTest(unittest.TestCase):
    def test_a_killed_web_process_is_logged_and_the_page_comes_back(self):
        with DesktopSession(PROGRAM) as session:
            run = session.start(script=page_script(session, "loads.js", LOAD_REPORT))
            first = run.next_report()
            self.assertEqual(first["loads"], 1)
            self.assertEqual(first["fof"], {"ok": True, "value": True})
            self.assertEqual(run.next_report(), {"done": True})
            [web] = web_processes(run)
            os.kill(web, signal.SIGKILL)

            # The page's router may have moved on from the address it first reported.
            line = stderr_line(run, "[shell] the web process ")
            self.assertRegex(line, r"^\[shell\] the web process crashed showing pacewise://localhost/\S+; "
                                   r"loading the page again$")
            again = run.next_report()
            self.assertEqual(again["loads"], 2)
            self.assertIn("showing %s;" % again["href"], line)
            self.assertEqual(again["fof"], {"ok": True, "value": True})
            self.assertEqual(run.next_report(), {"done": True})
            self.assertNotIn(web, web_processes(run))
            self.assertEqual(run.close_window(), 0)

    def test_a_message_nested_too_deep_for_webkit_is_refused_and_the_page_lives(self):
        with DesktopSession(PROGRAM) as session:
            run = session.start(script=page_script(session, "deep.js", LOAD_REPORT + r"""
              const nest = (levels, make) => { let value = {}; for (let i = 0; i < levels; i++) value = make(value); return value; };
              report({ deep: await call('is_fof_supported', nest(30000, (inner) => ({ a: inner }))) });
              report({ deepArray: await call('is_fof_supported', { list: nest(30000, (inner) => [inner]) }) });
              // At the bound and just over it as before; shared parts and a cycle cost the walk little.
              const shared = nest(20, (inner) => ({ left: inner, right: inner }));
              report({ atBound: await call('is_fof_supported', nest(62, (inner) => ({ a: inner }))),
                       overBound: await call('is_fof_supported', nest(63, (inner) => ({ a: inner }))),
                       shared: await call('is_fof_supported', { shared }) });
              const cycle = { name: 'lap' };
              cycle.self = cycle;
              report({ cycle: await call('is_fof_supported', { cycle }) });
              report({ after: await call('is_fof_supported', {}) });
            """))
            self.assertEqual(run.next_report()["loads"], 1)
            [web] = web_processes(run)
            refusal = "invalid bridge message: nested deeper than 64 levels"
            self.assertEqual(run.next_report(), {"deep": {"ok": False, "error": refusal}})
            self.assertEqual(run.next_report(), {"deepArray": {"ok": False, "error": refusal}})
            self.assertEqual(run.next_report(), {"atBound": {"ok": True, "value": True},
                                                 "overBound": {"ok": False, "error": refusal},
                                                 "shared": {"ok": True, "value": True}})
            cycle = run.next_report()["cycle"]
            self.assertFalse(cycle["ok"], cycle)
            self.assertEqual(run.next_report(), {"after": {"ok": True, "value": True}})
            self.assertEqual(run.next_report(), {"done": True})
            self.assertEqual(web_processes(run), [web])
            self.assertFalse([line for line in run.stderr_lines if line.startswith("[shell] the web process")])
            self.assertEqual(run.close_window(), 0)


if __name__ == "__main__":
    run_tests(globals(), "program")
