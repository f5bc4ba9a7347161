#!/usr/bin/env python3
"""The video server against nginx serving the same file on loopback, in one run.

Measures the throughput of 1 MiB byte ranges over 8 and over 64 parallel connections and
the first-byte latency of a seek (a new connection asking for an open range). The two
servers run in pairs, the one that goes first alternating (A B, B A, ...); every pair's
ratio (video server / nginx) is printed, then their minimum, median and maximum. nginx is
Debian's, started here with a configuration of its own in a temporary prefix and stopped
afterwards, with as many workers as the video server has connection loops (README.md).

    compare_with_nginx.py --server <standalone_video_server> --client <range_client>
"""
import argparse
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

MIB = 1024 * 1024


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_listening(port, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"nothing listens on port {port}")


def start_nginx(prefix, root, workers):
    port = free_port()
    conf = os.path.join(prefix, "nginx.conf")
    with open(conf, "w") as f:
        f.write(f"""
daemon off;
master_process on;
worker_processes {workers};
pid {prefix}/nginx.pid;
error_log {prefix}/error.log warn;
events {{ worker_connections 1024; }}
http {{
  access_log off;
  sendfile on;
  tcp_nodelay on;
  types {{ video/mp4 mp4; }}
  client_body_temp_path {prefix}/body;
  proxy_temp_path {prefix}/proxy;
  fastcgi_temp_path {prefix}/fastcgi;
  uwsgi_temp_path {prefix}/uwsgi;
  scgi_temp_path {prefix}/scgi;
  server {{
    listen 127.0.0.1:{port};
    root {root};
  }}
}}
""")
    proc = subprocess.Popen(["nginx", "-p", prefix, "-c", conf], stderr=subprocess.PIPE)
    wait_listening(port)
    return proc, port


def start_video_server(program):
    proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    port = int(proc.stdout.readline())
    return proc, port


def encode_segment(path):
    keep = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.!~*'()")
    return "".join(chr(b) if b in keep else f"%{b:02X}" for b in path.encode())


def run_client(client, *args):
    out = subprocess.run([client, *map(str, args)], check=True, capture_output=True, text=True)
    return json.loads(out.stdout)


def paired_rounds(client, sides, args):
    """Runs both servers in turns (A B A B, the first side alternating) and answers, per
    measurement, the list of ratios video server / nginx of each pair."""
    for name, (port, url_path, size) in sides.items():
        run_client(client, "throughput", port, url_path, size, 8, 4)  # warm-up
    ratios = {f"throughput {c} connections": [] for c in args.connections}
    ratios.update({"seek first byte, median": [], "seek first byte, p95": []})
    for round_number in range(args.rounds):
        order = ["video_server", "nginx"] if round_number % 2 == 0 else ["nginx", "video_server"]
        for connections in args.connections:
            tp = {}
            for name in order:
                port, url_path, size = sides[name]
                tp[name] = run_client(client, "throughput", port, url_path, size, connections,
                                      args.requests)["mib_per_second"]
            ratios[f"throughput {connections} connections"].append(tp["video_server"] / tp["nginx"])
            print(f"pair {round_number + 1} ({order[0]} first) throughput {connections} connections: "
                  f"video server {tp['video_server']:.0f} MiB/s, nginx {tp['nginx']:.0f} MiB/s, "
                  f"ratio {tp['video_server'] / tp['nginx']:.2f}", flush=True)
        fb = {}
        for name in order:
            port, url_path, size = sides[name]
            fb[name] = run_client(client, "first-byte", port, url_path, size, args.seeks)
        ratios["seek first byte, median"].append(fb["video_server"]["median_us"] / fb["nginx"]["median_us"])
        ratios["seek first byte, p95"].append(fb["video_server"]["p95_us"] / fb["nginx"]["p95_us"])
        print(f"pair {round_number + 1} ({order[0]} first) seek first byte: video server median "
              f"{fb['video_server']['median_us']:.0f} us p95 {fb['video_server']['p95_us']:.0f} us, nginx median "
              f"{fb['nginx']['median_us']:.0f} us p95 {fb['nginx']['p95_us']:.0f} us, ratios "
              f"{ratios['seek first byte, median'][-1]:.2f} / {ratios['seek first byte, p95'][-1]:.2f}", flush=True)
    return ratios


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--server", required=True, help="the standalone_video_server program")
    parser.add_argument("--client", required=True, help="the range_client program")
    parser.add_argument("--file-mib", type=int, default=256)
    parser.add_argument("--connections", type=int, nargs="+", default=[8, 64])
    parser.add_argument("--requests", type=int, default=64, help="1 MiB requests per connection")
    parser.add_argument("--seeks", type=int, default=200)
    parser.add_argument("--rounds", type=int, default=6, help="pairs of runs, one of each server")
    # The video server's connection loops: one per core, at most four.
    parser.add_argument("--nginx-workers", default=str(min(max(os.cpu_count() or 1, 1), 4)))
    args = parser.parse_args()
    args.rounds = max(args.rounds, 5)
    if not shutil.which("nginx"):
        sys.exit("nginx is not installed (Debian package nginx-light)")

    # Under /tmp: one of the video server's roots. Readable by nginx's unprivileged workers.
    work = tempfile.mkdtemp(prefix="pacewise-bench-", dir="/tmp")
    os.chmod(work, 0o755)
    nginx = ours = None
    try:
        root = os.path.join(work, "www")
        os.mkdir(root)
        os.chmod(root, 0o755)
        video = os.path.join(root, "onboard.mp4")
        block = os.urandom(MIB)
        with open(video, "wb") as f:
            for _ in range(args.file_mib):
                f.write(block)
        os.chmod(video, 0o644)
        size = args.file_mib * MIB

        nginx, nginx_port = start_nginx(work, root, args.nginx_workers)
        ours, our_port = start_video_server(args.server)

        sides = {"video_server": (our_port, "/" + encode_segment(video), size),
                 "nginx": (nginx_port, "/onboard.mp4", size)}
        ratios = paired_rounds(args.client, sides, args)
        print(f"file {args.file_mib} MiB, 1 MiB ranges ({args.requests} per connection), {args.seeks} seeks, "
              f"{args.rounds} pairs of runs, the first side alternating; nginx with {args.nginx_workers} workers")
        print(f"{'ratio video server / nginx':34}{'min':>8}{'median':>8}{'max':>8}")
        for name, values in ratios.items():
            print(f"{name:34}{min(values):>8.2f}{statistics.median(values):>8.2f}{max(values):>8.2f}")
        print("ratio: video server / nginx (throughput: higher is better; latency: lower is better)")
    finally:
        if ours:
            ours.stdin.close()  # it ends when its standard input closes
            ours.wait(timeout=10)
        if nginx:
            nginx.terminate()
            nginx.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
