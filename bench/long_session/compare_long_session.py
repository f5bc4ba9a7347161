#!/usr/bin/env python3
"""A long tagged logger file (100 MB, 3 h 22 min) along the program's road without the window,
against the device library's import alone, in one run. Each side runs in a process of its own;
the sides alternate (A B A B ..., which goes first alternating too), so both see the same load.

  library   load the library, open_file, every channel of the three sets copied out, close
  program   parse_fof_file keeping the record on the native side, up to the summary the page
            shows; then the held record uploaded by its handle to FakeUploadService on loopback

Printed per pair and as minimum and median, with the goals:
  summary   program seconds to the summary / library seconds            (goal <= 1.3)
  upload    the body arrived whole (bytes counted by the service), and its seconds from the
            summary: the upload is sent at once, so it waits for the record's text, which the
            program writes after answering the summary
  memory    program peak RSS / (file size + record body size)           (goal <= 1.5)
Without the window there is no web process; the page holds only the summary and the handle.

    compare_long_session.py --tools <folder with long_session/ and devicelib_tagged/>
                            --library-folder <folder of the device library> [--size-mb 100] [--pairs 5]
"""
import argparse
import hashlib
import http.server
import json
import os
import shutil
import statistics
import subprocess
import tempfile
import threading


class FakeUploadService(http.server.ThreadingHTTPServer):
    """Takes POST /telemetry/upload-parsed, counts and hashes the body as it streams in and
    answers a session id; it keeps nothing of the body."""

    def __init__(self):
        self.received = []
        super().__init__(("127.0.0.1", 0), self.Handler)

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_POST(self):
            left = int(self.headers.get("Content-Length", "0"))
            digest, count, first, last = hashlib.sha256(), 0, b"", b""
            while left > 0:
                piece = self.rfile.read(min(left, 1 << 20))
                if not piece:
                    break
                first = first or piece[:12]
                last = piece[-1:]
                digest.update(piece)
                count += len(piece)
                left -= len(piece)
            self.server.received.append({"bytes": count, "sha256": digest.hexdigest(),
                                         "looks_like_record": first.startswith(b'{"filename":') and last == b"}"})
            reply = json.dumps({"session_id": "bench-%d" % len(self.server.received)}).encode()
            self.send_response(201)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)


def run(argv, work):
    # Peak memory of this child alone: wait4 gives the child's own rusage.
    child = subprocess.Popen(argv, stdout=subprocess.PIPE, env=dict(os.environ, TMPDIR=work), text=True)
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s failed (%d)" % (argv[1], os.waitstatus_to_exitcode(status)))
    return out.split(), usage.ru_maxrss * 1024


def mib(n):
    return n / (1024 * 1024)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--library-folder", required=True)
    parser.add_argument("--size-mb", type=int, default=100)
    parser.add_argument("--pairs", type=int, default=5)
    args = parser.parse_args()

    tool = os.path.join(args.tools, "long_session", "long_session_once")
    library_folder = os.path.abspath(args.library_folder)
    folder = tempfile.mkdtemp(prefix="long-session-compare-")
    service = FakeUploadService()
    threading.Thread(target=service.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/telemetry/upload-parsed?name=bench" % service.server_address[1]
    try:
        path = os.path.join(folder, "long-run.xrk")
        made = subprocess.run([os.path.join(args.tools, "devicelib_tagged", "write_long_run"), path,
                               str(args.size_mb)], check=True, capture_output=True, text=True)
        size = os.path.getsize(path)
        print("file: %.1f MiB (%s)" % (mib(size), made.stdout.strip()))
        work = os.path.join(folder, "work")
        os.mkdir(work)
        summary_ratios, memory_ratios = [], []
        for pair in range(args.pairs):
            sides = ["library", "program"] if pair % 2 == 0 else ["program", "library"]
            got = {}
            for side in sides:
                extra = [url, work] if side == "program" else []
                got[side] = run([tool, side, path, library_folder] + extra, work)
            (_, library_s, _), _ = got["library"]
            (_, summary_s, upload_s, body, status), peak = got["program"]
            library_s, summary_s, upload_s, body = float(library_s), float(summary_s), float(upload_s), int(body)
            arrived = service.received[-1]
            whole = status == "201" and arrived["bytes"] == body and arrived["looks_like_record"]
            summary_ratios.append(summary_s / library_s)
            memory_ratios.append(peak / (size + body))
            print("pair %d: library %.2fs, summary %.2fs (%.2fx), upload of %.1f MiB %s %.2fs after the summary "
                  "(sent at once, so the record's writing is in it), peak %.0f MiB (%.2fx of file + record)"
                  % (pair + 1, library_s, summary_s, summary_ratios[-1], mib(body),
                     "arrived whole" if whole else "FAILED (%s, %d bytes)" % (status, arrived["bytes"]),
                     upload_s, mib(peak), memory_ratios[-1]))
            if not whole:
                raise SystemExit("the upload did not arrive whole")
        print("summary / library: min %.2f, median %.2f (goal <= 1.3)"
              % (min(summary_ratios), statistics.median(summary_ratios)))
        print("peak / (file + record): min %.2f, median %.2f (goal <= 1.5)"
              % (min(memory_ratios), statistics.median(memory_ratios)))
    finally:
        service.shutdown()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
