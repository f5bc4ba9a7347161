#!/usr/bin/env python3
"""A large response body read by the page through the shell's HTTP plugin, in two builds of the
program (debug preset: the page-script seam), alternating in pairs.

    python3 bench/shell_http/compare_body_reads.py --program build/debug/src/pacewise \
        --baseline-program <another build's pacewise> [--mb 120] [--pairs 5]

The body comes from a server on loopback that has it in memory; the page script reads it as the
page's bindings do (fetch, fetch_send, then fetch_read_body until done, each piece decoded from
Base64 into bytes) and reports the milliseconds from fetch to the last byte and the byte count.
The floor is the same body fetched by the page's own engine from the same server (`fetch` of the
web view, no bridge): what the web view takes to bring those bytes into the page at all.
"""

import argparse
import http.server
import os
import statistics
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "desktop"))
from page_reports import page_script, reports_of  # noqa: E402
from run_program import DesktopSession  # noqa: E402

READ = r"""
const config = { method: 'GET', url: 'http://127.0.0.1:%(port)d/body', headers: [] };
const started = performance.now();
const rid = (await call('plugin:http|fetch', { clientConfig: config })).value;
const head = (await call('plugin:http|fetch_send', { rid })).value;
let bytes = 0, pieces = 0;
for (;;) {
  const chunk = JSON.parse(await bridge.postMessage({ cmd: 'plugin:http|fetch_read_body', args: { rid: head.rid } }));
  if (chunk.data) {
    const binary = atob(chunk.data);
    const out = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
    bytes += out.length;
    pieces++;
  }
  if (chunk.done) break;
}
const bridged = performance.now() - started;
const again = performance.now();
const direct = (await (await fetch('http://127.0.0.1:%(port)d/body')).arrayBuffer()).byteLength;
report({ bridged, bytes, pieces, direct: performance.now() - again, directBytes: direct });
"""


def serve(body):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Access-Control-Allow-Origin", "*")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            view = memoryview(body)
            for at in range(0, len(body), 1 << 20):
                self.wfile.write(view[at:at + (1 << 20)])

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--baseline-program", required=True)
    parser.add_argument("--mb", type=int, default=120)
    parser.add_argument("--pairs", type=int, default=5)
    args = parser.parse_args()
    body = (b'{"x": 1234.5678, "y": -0.25},' * ((args.mb << 20) // 29 + 1))[: args.mb << 20]
    server = serve(body)
    sides = [("build", args.program), ("baseline", args.baseline_program)]
    ratios, seconds = [], {name: [] for name, _ in sides}
    with DesktopSession(sides[0][1]) as session:
        script = page_script(session, "read.js", READ % {"port": server.server_address[1]})
        for pair in range(args.pairs):
            order = sides if pair % 2 == 0 else sides[::-1]
            got = {}
            for name, program in order:
                session.program = os.path.abspath(program)
                run = session.start(script=script)
                found = reports_of(run)
                run.close_window()
                assert found["bytes"] == len(body), found
                got[name] = found
                seconds[name].append(found["bridged"] / 1000)
            ratio = got["build"]["bridged"] / got["baseline"]["bridged"]
            ratios.append(ratio)
            print("pair %d: build %.2f s (%d pieces), baseline %.2f s (%d pieces), ratio %.3f; "
                  "web view's own fetch %.2f / %.2f s"
                  % (pair + 1, got["build"]["bridged"] / 1000, got["build"]["pieces"],
                     got["baseline"]["bridged"] / 1000, got["baseline"]["pieces"], ratio,
                     got["build"]["direct"] / 1000, got["baseline"]["direct"] / 1000), flush=True)
    print("build / baseline: min %.3f, median %.3f over %d pairs"
          % (min(ratios), statistics.median(ratios), len(ratios)))
    server.shutdown()


if __name__ == "__main__":
    main()
