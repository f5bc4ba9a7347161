"""The program's window as assistive technology sees it (AT-SPI), for tests of a build without the
test seams: they find the page's fields, buttons and texts by role and name, as a user reads
them, and use them with real pointer and key input (xdotool). Needs Debian's python3-gi and
gir1.2-atspi-2.0, and a run started with `ACCESSIBLE_ENV` (the harness turns the bridge off)."""

import os
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# The harness's environment turns the toolkit's accessibility bridge off; these runs need it.
ACCESSIBLE_ENV = {"NO_AT_BRIDGE": "0"}


class NotShown(Exception):
    pass


def _text_of(node):
    try:
        return Atspi.Text.get_text(node, 0, -1) if "Text" in node.get_interfaces() else ""
    except Exception:  # a node that went away while it was read
        return ""


def _nodes(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    try:
        count = node.get_child_count()
    except Exception:
        return
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        yield from _nodes(child, depth + 1)


_joined_bus = None


def has_state(node, state):
    try:
        return node.get_state_set().contains(getattr(Atspi.StateType, state))
    except Exception:
        return False


class AccessibleWindow:
    """The accessible tree of one program (by its application name) on the session's bus."""

    def __init__(self, session, application):
        global _joined_bus
        # The accessibility library joins the bus of its process's environment once, on first use.
        bus = session.env["DBUS_SESSION_BUS_ADDRESS"]
        if _joined_bus not in (None, bus):
            raise RuntimeError("one desktop session per process: the accessibility bus is joined once")
        if _joined_bus is None:
            for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
                os.environ[key] = session.env[key]
            Atspi.init()
            _joined_bus = bus
        self.session = session
        self.application = application

    def _app(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == self.application:
                return app
        return None

    def find(self, what, match, timeout=90):
        """The first node for which `match(node, role, name, text)` holds; waits for it."""
        deadline = time.monotonic() + timeout
        while True:
            for node in _nodes(self._app()):
                try:
                    role, name = node.get_role_name(), node.get_name() or ""
                except Exception:
                    continue
                if match(node, role, name, _text_of(node)):
                    return node
            if time.monotonic() > deadline:
                raise NotShown("no %s shown within %ss; shown: %s" % (what, timeout, self._outline()))
            time.sleep(0.2)

    def _outline(self, limit=80):
        shown = []
        for node in _nodes(self._app()):
            try:
                role, name, text = node.get_role_name(), node.get_name(), _text_of(node)
            except Exception:
                continue
            if name or (text and node.get_child_count() == 0):
                shown.append("%s %r" % (role, name or text[:60]))
            if len(shown) >= limit:
                break
        return "; ".join(shown)

    def by_role(self, role, name, timeout=90):
        return self.find("%s %r" % (role, name), lambda n, r, nm, t: r == role and nm == name, timeout)

    @staticmethod
    def text(node):
        return _text_of(node)

    def by_text(self, fragment, timeout=90):
        """The innermost node whose own text holds `fragment`."""
        return self.find("text %r" % fragment,
                         lambda n, r, nm, t: fragment in t and n.get_child_count() == 0, timeout)

    def enabled(self, role, name, timeout=90):
        """A node of this role and name once it can be used (a dialog enables its buttons late)."""
        return self.find("usable %s %r" % (role, name),
                         lambda n, r, nm, t: r == role and nm == name and has_state(n, "SENSITIVE"),
                         timeout)

    def on_screen(self, role, name, timeout=90):
        """A node of this role and name that shows on the screen now (a select's open list, not
        the options the closed select holds)."""
        def shown(node, r, nm, t):
            if r != role or nm != name or not has_state(node, "SHOWING"):
                return False
            box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
            return box.width > 0 and box.height > 0
        return self.find("%s %r on the screen" % (role, name), shown, timeout)

    def focused_text_field(self, timeout=90):
        return self.find("focused text field",
                         lambda n, r, nm, t: r in ("text", "entry") and has_state(n, "FOCUSED"), timeout)

    def click(self, node):
        """Clicks the middle of the node with the pointer, as a user does."""
        box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
        x, y = box.x + box.width // 2, box.y + box.height // 2
        self.session.x11(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"])

    def type_into(self, node, text):
        """Clicks into a field, types `text` with the keyboard and waits until the field holds it
        (a password field shows one bullet per character)."""
        self.click(node)
        self.find("focus in the field", lambda n, r, nm, t: n == node and has_state(n, "FOCUSED"), 30)
        self.session.x11(["xdotool", "type", "--delay", "20", text])
        hidden = node.get_role_name() == "password text"
        self.find("%r typed" % ("*" * len(text) if hidden else text),
                  lambda n, r, nm, t: n == node and (len(t) == len(text) if hidden else t == text), 30)


def hold_keys(session, keys, until):
    """Presses `keys` (xdotool's names, "ctrl+l") and lets them go once `until()` has answered,
    as a hand does; answers what `until` answered. A shortcut let go at once can reach a widget
    it has just shown before GTK has realized it: GTK's file chooser then writes
    "gtk_widget_event: assertion 'WIDGET_REALIZED_FOR_EVENT (widget, event)' failed"."""
    names = keys.split("+")
    for name in names:
        session.x11(["xdotool", "keydown", name])
    try:
        return until()
    finally:
        for name in reversed(names):
            session.x11(["xdotool", "keyup", name])


def focus_window(session, title, timeout=30):
    """Gives the keyboard to the first visible window with this title (there is no window
    manager to do it) and answers its id."""
    deadline = time.monotonic() + timeout
    while True:
        found = session.x11(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title]).split()
        if found:
            subprocess.run(["xdotool", "windowfocus", "--sync", found[-1]], env=session.env, timeout=20)
            return int(found[-1])
        if time.monotonic() > deadline:
            raise NotShown("no window %r within %ss" % (title, timeout))
        time.sleep(0.2)
