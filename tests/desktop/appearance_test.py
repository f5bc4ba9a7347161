#!/usr/bin/env python3
"""What the real window shows of the page's own controls under Xvfb: a select the page leaves to
the engine is drawn dark, closed and open, and the video controls' symbols render as glyphs of
the colour emoji font rather than as empty boxes, and Japanese text has glyphs of its own."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_reports import page_script, reports_of  # noqa: E402
from run_program import DesktopSession, HarnessError  # noqa: E402
from test_paths import run_tests  # noqa: E402

PROGRAM = None
PAGE_BACKGROUND = (15, 15, 26)  # #0f0f1a

# On the sign-in page of the embedded page, with its stylesheet: a select as the analysis tab
# styles it (no background of its own) and the pause symbol of the video controls.
SCRIPT = r"""
  for (let i = 0; !document.querySelector('.auth-form'); i++) {
    if (i > 1800) throw new Error('no sign-in form');
    await new Promise((r) => setTimeout(r, 50));
  }
  const box = document.createElement('div');
  box.className = 'analysis-selector';
  box.style.cssText = 'position:fixed;left:100px;top:100px;width:400px;z-index:1000;background:#0f0f1a';
  box.innerHTML = '<label>Analysis:</label><select><option>Run 1</option><option>Run 2</option></select>';
  const symbol = document.createElement('span');
  symbol.textContent = '\u23f8';
  symbol.style.cssText = 'position:fixed;left:100px;top:300px;font-size:96px;line-height:1;z-index:1000;color:#fff';
  // Two kanji side by side: without a CJK font both are the same empty box.
  const kanji = ['\u9234', '\u9e7f'].map((text, i) => {
    const span = document.createElement('span');
    span.textContent = text;
    span.style.cssText = `position:fixed;left:${300 + i * 150}px;top:300px;font-size:96px;line-height:1;z-index:1000;color:#fff`;
    return span;
  });
  document.body.append(box, symbol, ...kanji);
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const rect = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round); };
  report({ select: rect(box.querySelector('select')), symbol: rect(symbol), kanji: kanji.map(rect) });
"""


def pixels(session, x, y, width, height):
    """The screen's pixels in a rectangle, as (r, g, b) tuples."""
    text = session.x11(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                        "+repage", "-depth", "8", "txt:-"])
    found = []
    for line in text.splitlines()[1:]:
        colour = line.split("(", 1)[1].split(")", 1)[0].split(",")[:3]
        found.append(tuple(int(float(c)) for c in colour))
    return found


def dark(colour):
    return max(colour) < 110


class AppearanceTest(unittest.TestCase):
    def test_a_select_is_dark_closed_and_open_and_the_pause_symbol_has_a_glyph(self):
        with DesktopSession(PROGRAM) as session:
            run = session.start(script=page_script(session, "appearance.js", SCRIPT))
            window = run.window_id()
            r = reports_of(run)
            # Without a window manager the window sits at the screen's corner: page = screen.
            self.assertIn("Position: 0,0", session.x11(["xdotool", "getwindowgeometry", str(window)]))

            left, top, width, height = r["select"]
            # Right of its text, left of its arrow: the control's own face.
            face = pixels(session, left + width * 3 // 4, top + height // 2, 1, 1)[0]
            self.assertTrue(dark(face), face)

            session.x11(["xdotool", "mousemove", "--sync", str(left + 20), str(top + height // 2),
                         "click", "1"])
            # The open list covers the page below the control; wait for it to show.
            below = (left + width * 3 // 4, top + height + 30)
            deadline = time.monotonic() + 30
            while (shown := pixels(session, *below, 1, 1)[0]) == PAGE_BACKGROUND:
                if time.monotonic() > deadline:
                    raise HarnessError("the select's list did not open")
                time.sleep(0.1)
            self.assertTrue(dark(shown), shown)
            session.x11(["xdotool", "key", "Escape"])

            # The colour emoji font draws the symbol in colour; an empty box would be white only.
            left, top, width, height = r["symbol"]
            area = pixels(session, left, top, width, height)
            coloured = [c for c in area if max(c) - min(c) > 80]
            self.assertGreater(len(coloured), len(area) // 5, (len(coloured), len(area)))

            # Two different kanji draw two different shapes (an empty box would be the same twice).
            width, height = min(k[2] for k in r["kanji"]), min(k[3] for k in r["kanji"])
            shapes = [[dark(c) for c in pixels(session, k[0], k[1], width, height)] for k in r["kanji"]]
            for shape in shapes:
                self.assertGreater(shape.count(False), len(shape) // 20, "a kanji drew nothing")
            differing = sum(a != b for a, b in zip(*shapes))
            self.assertGreater(differing, len(shapes[0]) // 20, differing)
            self.assertEqual(run.close_window(window), 0)


if __name__ == "__main__":
    run_tests(globals(), "program")
