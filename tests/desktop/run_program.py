#!/usr/bin/env python3
"""Runs the real desktop program under its own Xvfb display, for the desktop tests.

A DesktopSession makes a temporary home (HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME,
XDG_RUNTIME_DIR), starts Xvfb on a free display, a D-Bus session bus and an unlocked
gnome-keyring (the Secret Service), and runs the program in it as often as a test needs: runs
share the home, so what one run leaves on disk the next one sees.

A run can be given a page script (PACEWISE_TEST_SCRIPT, evaluated after each page load) that
reports through `window.webkit.messageHandlers.pacewise_test.postMessage(value)`; every report
arrives here as a parsed JSON value. Both seams need a build with PACEWISE_TEST_SEAMS=ON (the
debug preset). See README.md.

As a command: run_program.py --program build/debug/src/pacewise --script probe.js
prints each report as one JSON line and ends when a report {"done": true} arrives (the window is
then closed) or the time limit passes; exit code 0 when "done" came, 1 otherwise.
"""

import argparse
import ctypes
import json
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

# How long a step may take before the test gives up on it. Every step waits for its event; the
# bound only ends a test whose event never comes, and is far above what a loaded machine needs.
EVENT_BOUND = 400

WINDOW_TITLE = "Korvin Telemetry"


class HarnessError(Exception):
    pass


def _start_xvfb():
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    deadline = time.monotonic() + EVENT_BOUND
    with os.fdopen(read_fd, "rb", buffering=0) as pipe:
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or proc.poll() is not None:
                proc.kill()
                raise HarnessError("Xvfb did not start")
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        proc.kill()
        raise HarnessError("Xvfb gave no display number")
    return proc, ":" + number.decode().strip()


def _stop(proc, grace=5):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_window_close(display, window_id):
    """Asks a window to close the way a window manager does (WM_DELETE_WINDOW)."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise HarnessError("cannot open display " + display)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window_id
        event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(dpy, window_id, 0, 0, ctypes.byref(event))
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


class ProgramRun:
    """One run of the program: its reports, its window, its end."""

    def __init__(self, session, proc):
        self.session = session
        self.proc = proc
        self.stdout_lines = []
        self.stderr_lines = []
        self._reports = queue.Queue()
        self._threads = [threading.Thread(target=self._read_stdout, daemon=True),
                         threading.Thread(target=self._read_stderr, daemon=True)]
        for t in self._threads:
            t.start()

    def _read_stdout(self):
        for raw in self.proc.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            self.stdout_lines.append(line)
            if line.startswith("[test] "):
                try:
                    self._reports.put(json.loads(line[len("[test] "):]))
                except ValueError:
                    self._reports.put({"unparsed": line})

    def _read_stderr(self):
        for raw in self.proc.stderr:
            self.stderr_lines.append(raw.decode("utf-8", "replace").rstrip("\n"))

    def next_report(self, timeout=EVENT_BOUND):
        """The next report of the page script; HarnessError when none comes in time."""
        try:
            return self._reports.get(timeout=timeout)
        except queue.Empty:
            raise HarnessError("no report from the page within %ss; stderr:\n%s"
                               % (timeout, "\n".join(self.stderr_lines[-30:]))) from None

    def reports_until(self, predicate, timeout=EVENT_BOUND):
        """Reports up to and including the first one for which `predicate` holds."""
        deadline = time.monotonic() + timeout
        seen = []
        while True:
            report = self.next_report(max(0.1, deadline - time.monotonic()))
            seen.append(report)
            if predicate(report):
                return seen

    def window_id(self, title=WINDOW_TITLE, timeout=EVENT_BOUND):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise HarnessError("the program ended before its window showed; stderr:\n"
                                   + "\n".join(self.stderr_lines[-30:]))
            found = self.session.x11(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title])
            ids = [int(x) for x in found.split()]
            if ids:
                return ids[0]
            time.sleep(0.2)
        raise HarnessError("no window titled %r" % title)

    def window_title(self, window_id):
        return self.session.x11(["xdotool", "getwindowname", str(window_id)]).rstrip("\n")

    def window_size(self, window_id):
        info = self.session.x11(["xwininfo", "-id", str(window_id)])
        size = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            if key in ("Width", "Height"):
                size[key] = int(value)
        return size["Width"], size["Height"]

    def press_keys(self, window_id, *keys):
        """Types key combinations (xdotool names: "Return", "ctrl+plus") into the window."""
        self.session.x11(["xdotool", "windowfocus", "--sync", str(window_id)])
        for key in keys:
            self.session.x11(["xdotool", "key", "--window", str(window_id), key])

    def close_window(self, window_id=None, timeout=EVENT_BOUND):
        """Closes the window as a user would and waits for the program to end; its exit code."""
        if window_id is None:
            window_id = self.window_id()
        send_window_close(self.session.display, window_id)
        return self.wait(timeout)

    def wait(self, timeout=EVENT_BOUND):
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise HarnessError("the program did not end within %ss" % timeout) from None
        for t in self._threads:
            t.join(5)
        for pipe in (self.proc.stdout, self.proc.stderr):
            pipe.close()
        if -code in (signal.SIGSEGV, signal.SIGBUS, signal.SIGILL, signal.SIGFPE, signal.SIGABRT):
            # A crash: what the program printed last says where (its stack, with the seams).
            print("the program ended by signal %d; its standard error ends:\n%s"
                  % (-code, "\n".join(self.stderr_lines[-80:])), file=sys.stderr)
        return code

    def kill(self):
        if self.proc.poll() is None:
            _stop(self.proc, grace=2)
            self.wait(5)


class DesktopSession:
    """Temporary home, display, session bus and keyring for one or more program runs."""

    def __init__(self, program, keep=False):
        self.program = os.path.abspath(program)
        self.keep = keep
        self.root = None
        self.display = None
        self._xvfb = None
        self._dbus = None
        self._keyring = None
        self.env = {}
        self._runs = []

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="pacewise-desktop-")
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "runtime")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700)
        self.home = home
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "DBUS_", "WAYLAND_", "PACEWISE_TEST_"))
               and k not in ("DISPLAY", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK")}
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   GDK_BACKEND="x11", NO_AT_BRIDGE="1", LC_ALL="C.UTF-8")
        try:
            self._xvfb, self.display = _start_xvfb()
            env["DISPLAY"] = self.display
            self.env = env
            self._start_bus_and_keyring()
        except Exception:
            self.__exit__(None, None, None)
            raise
        return self

    def _start_bus_and_keyring(self):
        self._dbus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                      env=self.env, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, text=True)
        address = self._dbus.stdout.readline().strip()
        if not address:
            raise HarnessError("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # The login keyring is made on first unlock, with the password given on standard input.
        self._keyring = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            env=self.env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self._keyring.stdin.write(b"pacewise-test")
        self._keyring.stdin.close()
        deadline = time.monotonic() + EVENT_BOUND
        while time.monotonic() < deadline:
            names = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                 "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                env=self.env, capture_output=True, text=True, timeout=EVENT_BOUND).stdout
            if "org.freedesktop.secrets" in names:
                return
            time.sleep(0.1)
        raise HarnessError("the keyring did not come up on the session bus")

    def x11(self, argv):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=EVENT_BOUND).stdout

    def start(self, script=None, page_dir=None, extra_env=None, args=(), cwd=None):
        """Starts the program; `script` is the path of a page script, `page_dir` a folder whose
        files replace the embedded page files, `cwd` the current folder it starts in."""
        env = dict(self.env)
        if script:
            env["PACEWISE_TEST_SCRIPT"] = os.path.abspath(script)
        if page_dir:
            env["PACEWISE_TEST_PAGE_DIR"] = os.path.abspath(page_dir)
        env.update(extra_env or {})
        proc = subprocess.Popen([self.program, *args], env=env, stdin=subprocess.DEVNULL, cwd=cwd,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        run = ProgramRun(self, proc)
        self._runs.append(run)
        return run

    def __exit__(self, *exc):
        for run in self._runs:
            run.kill()
        _stop(self._keyring)
        _stop(self._dbus)
        if self._dbus is not None:
            self._dbus.stdout.close()
        _stop(self._xvfb)
        if self.root and not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--page-dir")
    parser.add_argument("--timeout", type=float, default=60)
    options = parser.parse_args()
    with DesktopSession(options.program) as session:
        run = session.start(script=options.script, page_dir=options.page_dir)
        done = False
        try:
            for report in run.reports_until(lambda r: isinstance(r, dict) and r.get("done"),
                                            options.timeout):
                print(json.dumps(report), flush=True)
            done = True
        except HarnessError as error:
            print(error, file=sys.stderr)
        try:
            run.close_window(timeout=20)
        except HarnessError as error:
            print(error, file=sys.stderr)
        sys.stderr.write("\n".join(run.stderr_lines) + ("\n" if run.stderr_lines else ""))
    return 0 if done else 1


if __name__ == "__main__":
    sys.exit(main())
