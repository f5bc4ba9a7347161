"""Page scripts for the desktop tests: they call the real bridge the way the page's bindings do
and report through the test seam; `reports_of` gathers one run's reports."""

import os

from run_program import EVENT_BOUND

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


def reports_of(run, timeout=EVENT_BOUND):
    """Merges a run's reports up to {done: true}; a failed page script fails the test."""
    found = {}
    for report in run.reports_until(lambda r: r.get("done") or "failed" in r, timeout):
        if "failed" in report:
            found.update({k: v for k, v in report.items() if k != "failed"})
            # The page's own warnings can be far back behind the server's lines.
            warnings = [line for line in run.stderr_lines if "CONSOLE WARN" in line or "CONSOLE ERROR" in line]
            raise AssertionError("page script failed: %s\nreports: %s\npage warnings: %s\nstderr: %s"
                                 % (report["failed"], found, warnings[-20:], run.stderr_lines[-20:]))
        found.update(report)
    return found


# For scripts that drive the page itself: `until` waits for what a step needs (the bound is only
# for a page that never gets there), `type` fills a React-controlled field or select, `signIn` uses the
# form when the page shows it.
PAGE_PRELUDE = r"""
const report = (value) => window.webkit.messageHandlers.pacewise_test.postMessage(value);
const until = async (find, what, ms = 240000) => {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((r) => setTimeout(r, 50))) {
    const found = find();
    if (found) return found;
  }
  throw new Error('no ' + what + ' in time; page shows: ' + document.body.innerText.slice(0, 400));
};
function type(input, value) {
  const select = input instanceof HTMLSelectElement;
  const proto = select ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value').set.call(input, value);
  input.dispatchEvent(new Event(select ? 'change' : 'input', { bubbles: true }));
}
async function signIn(email, password) {
  await until(() => document.querySelector('.auth-form, .sidebar .user-email'), 'page');
  if (!document.querySelector('.sidebar')) {
    type(document.getElementById('email'), email);
    type(document.getElementById('password'), password);
    document.querySelector('button[type=submit]').click();
  }
  await until(() => document.querySelector('.sidebar .user-email'), 'signed-in frame');
}
"""
