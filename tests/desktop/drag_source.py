#!/usr/bin/python3
"""Files dragged onto the program's window as a file manager drags them, for the desktop tests.

As a program (Debian's python3-gi, so under /usr/bin/python3), this is a small GTK 3 window
that offers the given URIs as text/uri-list, and nothing else, from one label at the given place
on the screen; it writes "ready X Y W H" (the label's place) to standard output once it shows:

    drag_source.py --at 1320,120 file:///home/u/run.xrk [more URIs...]

`drag_uris` starts it in a desktop session and drags with real pointer input (xdotool) from the
label to a point of the screen, so the drop goes through the X drag-and-drop protocol between
two programs as a user's does.
"""

import argparse
import os
import subprocess
import sys
import time

SOURCE_PLACE = (1320, 120)
STEPS = 24


def drag_uris(session, uris, to, hovering):
    """Drags `uris` from a new drag-source window to the screen point `to` and releases them
    once `hovering()` (which waits for the page to have seen the drag over it) returns."""
    source = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--at", "%d,%d" % SOURCE_PLACE, *uris],
                              env=session.env, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
    try:
        ready = source.stdout.readline().split()
        if not ready or ready[0] != "ready":
            raise RuntimeError("the drag source did not show: %r" % ready)
        x, y, width, height = (int(v) for v in ready[1:])
        start = (x + width // 2, y + height // 2)
        pointer = lambda *args: session.x11(["xdotool", *(str(a) for a in args)])  # noqa: E731
        pointer("mousemove", *start)
        pointer("mousedown", 1)
        # GTK starts a drag once the pointer has moved past its threshold with the button held;
        # the steps let both programs see the pointer cross into the window.
        for i in range(1, STEPS + 1):
            pointer("mousemove", start[0] + (to[0] - start[0]) * i // STEPS,
                    start[1] + (to[1] - start[1]) * i // STEPS)
            time.sleep(0.03)
        hovering()
        # One more move after the page has answered, so the window's verdict reaches the source.
        pointer("mousemove", to[0] + 1, to[1] + 1)
        time.sleep(0.3)
        pointer("mouseup", 1)
    finally:
        # The source keeps offering its data until the drop has been read: let it end by itself.
        time.sleep(0.5)
        source.terminate()
        source.wait(10)
        source.stdout.close()


def main():
    import gi

    gi.require_version("Gtk", "3.0")
    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk, GLib, Gtk

    parser = argparse.ArgumentParser()
    parser.add_argument("--at", default="%d,%d" % SOURCE_PLACE, help="the window's place: X,Y")
    parser.add_argument("uris", nargs="+")
    options = parser.parse_args()
    x, y = (int(v) for v in options.at.split(","))

    window = Gtk.Window(title="Drag source")
    window.set_default_size(200, 120)
    window.move(x, y)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="Drag me"))
    window.add(box)
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
                        Gdk.DragAction.COPY)
    box.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_uris(options.uris))
    window.connect("destroy", Gtk.main_quit)

    def report_place():
        gdk_window = box.get_window()
        if gdk_window is None or not box.get_mapped():
            return True
        _, left, top = gdk_window.get_origin()
        allocation = box.get_allocation()
        print("ready %d %d %d %d" % (left, top, allocation.width, allocation.height), flush=True)
        return False

    window.show_all()
    GLib.timeout_add(50, report_place)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
