#!/usr/bin/env python3
"""Run a command beside a steady outside load and say how long it took.

The outside load is every runnable task that is not the command's own: other
work already on the machine plus busy spinners that top it up to --outside.
The command's tasks are told apart through a pids cgroup (v1), which also
holds processes that start sessions of their own (Xvfb, dbus, browsers).

    sudo bench/ci_time/run_beside_load.py --outside 16 -- bash .ci/run
"""

import argparse
import ctypes
import os
import signal
import subprocess
import sys
import time

CGROUP_ROOT = "/sys/fs/cgroup/pids"


PR_SET_PDEATHSIG = 1


def spin():
    # A spinner outlives no parent, however the parent ends.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
    while True:
        pass


def stop_on_signal(signum, _frame):
    raise SystemExit(128 + signum)


def running_tasks():
    """Thread ids of every task in state R, the caller's own left out."""
    me = os.getpid()
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == me:
            continue
        try:
            for tid in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{tid}/stat", "rb") as stat:
                    text = stat.read()
                # The state follows the command name, which may hold blanks.
                if text[text.rindex(b")") + 2 : text.rindex(b")") + 3] == b"R":
                    found.append(int(tid))
        except (FileNotFoundError, ProcessLookupError, ValueError):
            continue
    return found


def cgroup_tasks(path):
    try:
        with open(os.path.join(path, "tasks")) as tasks:
            return {int(line) for line in tasks if line.strip()}
    except FileNotFoundError:
        return set()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--outside", type=float, default=2.0 * os.cpu_count(), help="runnable tasks kept beside the command")
    parser.add_argument("--report-every", type=float, default=60.0, help="seconds between progress lines")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")

    signal.signal(signal.SIGTERM, stop_on_signal)
    signal.signal(signal.SIGINT, stop_on_signal)
    group = os.path.join(CGROUP_ROOT, f"run_beside_load_{os.getpid()}")
    os.makedirs(group, exist_ok=True)
    spinner_count = int(args.outside + 0.999)
    spinners = []
    for _ in range(spinner_count):
        pid = os.fork()
        if pid == 0:
            spin()
        os.kill(pid, signal.SIGSTOP)
        spinners.append(pid)
    active = 0

    def join_group():
        with open(os.path.join(group, "cgroup.procs"), "w") as procs:
            procs.write(str(os.getpid()))

    start = time.monotonic()
    child = subprocess.Popen(command, preexec_fn=join_group)
    outside_average = 0.0
    samples = []
    next_report = start + args.report_every
    try:
        while child.poll() is None:
            own = cgroup_tasks(group)
            spinner_set = set(spinners[:active])
            running = running_tasks()
            others = sum(1 for tid in running if tid not in own and tid not in spinner_set)
            # About five seconds of memory: the spinners follow the others' trend, not each burst.
            outside_average += (others - outside_average) * 0.05
            wanted = max(0, min(spinner_count, round(args.outside - outside_average)))
            while active < wanted:
                os.kill(spinners[active], signal.SIGCONT)
                active += 1
            while active > wanted:
                active -= 1
                os.kill(spinners[active], signal.SIGSTOP)
            samples.append(outside_average + active)
            now = time.monotonic()
            if now >= next_report:
                load = open("/proc/loadavg").read().split()[0]
                print(f"[beside load] {now - start:6.0f} s: outside {outside_average + active:5.1f} "
                      f"(others {outside_average:4.1f}, spinners {active}), load average {load}", file=sys.stderr, flush=True)
                next_report += args.report_every
            time.sleep(0.25)
    finally:
        for pid in spinners:
            os.kill(pid, signal.SIGKILL)
        for pid in spinners:
            os.waitpid(pid, 0)
        if child.poll() is None:
            # The whole group goes, sessions of its own included.
            for tid in cgroup_tasks(group):
                try:
                    os.kill(tid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        child.wait()
        # The group empties a moment after its last task is reaped.
        for _ in range(50):
            try:
                os.rmdir(group)
                break
            except OSError:
                time.sleep(0.1)
    elapsed = time.monotonic() - start
    mean = sum(samples) / len(samples) if samples else 0.0
    print(f"[beside load] exit {child.returncode} after {elapsed:.0f} s ({elapsed / 60:.1f} min), "
          f"mean outside load {mean:.1f} on {os.cpu_count()} cores", flush=True)
    return child.returncode


if __name__ == "__main__":
    sys.exit(main())
