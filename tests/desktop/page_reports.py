"""Page scripts for the desktop tests: they call the real bridge the way the page's bindings do
and report through the test seam; `reports_of` gathers one run's reports."""

import os

# Calls the real bridge the way the page's bindings do, and reports each outcome.
PRELUDE = r"""
const bridge = window.webkit.messageHandlers.pacewise;
const report = (value) => window.webkit.messageHandlers.pacewise_test.postMessage(value);
async function call(cmd, args) {
  try {
    return { ok: true, value: JSON.parse(await bridge.postMessage({ cmd, args })) };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
}
"""


def page_script(session, name, body):
    """Writes `body` (statements of an async function) as a page script; answers its path."""
    path = os.path.join(session.root, name)
    with open(path, "w") as f:
        f.write(PRELUDE + "(async () => {\n try {\n" + body +
                "\n } catch (e) { report({ failed: String(e) }); }\n report({ done: true });\n})();\n")
    return path


def reports_of(run, timeout=60):
    """Merges a run's reports up to {done: true}; a failed page script fails the test."""
    found = {}
    for report in run.reports_until(lambda r: r.get("done") or "failed" in r, timeout):
        if "failed" in report:
            raise AssertionError("page script failed: %s\nstderr: %s" % (report["failed"], run.stderr_lines[-20:]))
        found.update(report)
    return found
