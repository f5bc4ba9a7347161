"""FakeTelemetryService (src-frontend/e2e/fake-service) as a process of its own for the desktop
tests, and the page built with its service address pointing at it."""

import json
import os
import subprocess
import urllib.request


class FakeService:
    """FakeTelemetryService on a free loopback port; `fixture` (a JSON file) seeds sessions, bulk
    data and analysis results; `args` are more of its options (e.g. `--upload-reply-delay-ms`);
    `log()` reads its request log back."""

    def __init__(self, frontend, fixture=None, args=()):
        self.frontend = frontend
        self.fixture = fixture
        self.args = list(args)

    def __enter__(self):
        server = os.path.join(self.frontend, "e2e", "fake-service", "server.mjs")
        command = ["node", server, "--port", "0"]
        if self.fixture:
            command += ["--fixture", self.fixture]
        command += self.args
        self.proc = subprocess.Popen(command, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        first = self.proc.stdout.readline().strip()
        if not first.startswith("FakeTelemetryService on "):
            raise RuntimeError("fake service did not start: " + first)
        self.base_url = first.split(" on ", 1)[1]
        self.origin = self.base_url.rsplit("/telemetry", 1)[0]
        return self

    def log(self):
        with urllib.request.urlopen(self.origin + "/__fake/log", timeout=10) as reply:
            return json.load(reply)

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)
        self.proc.stdout.close()


def build_page(frontend, base_url, out_dir):
    """The page as the program embeds it, with its service base address at the fake service."""
    env = dict(os.environ, VITE_API_BASE_URL=base_url)
    subprocess.run(["npm", "exec", "--", "vite", "build", "--logLevel", "warn", "--outDir", out_dir,
                    "--emptyOutDir"], cwd=frontend, env=env, check=True, stdin=subprocess.DEVNULL)
