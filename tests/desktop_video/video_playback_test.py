#!/usr/bin/env python3
"""A real video element in the program's page, under Xvfb, plays and seeks an MP4 that the
program's own video server serves from the user's home: the page asks the bridge for the
server's port, plays the file muted without a user gesture and seeks near its end."""

import json
import os
import subprocess
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from run_program import DesktopSession  # noqa: E402
from test_paths import run_tests  # noqa: E402

PROGRAM = None

PLAYBACK_SCRIPT = r"""
// Bounds only for what never comes: every step waits for its event.
const BOUND = 240000;
(async () => {
  const report = (value) => window.webkit.messageHandlers.pacewise_test.postMessage(value);
  const within = (ms, what, promise) => Promise.race([promise, new Promise((_, reject) =>
    setTimeout(() => reject(new Error(what + ' did not happen within ' + ms + ' ms')), ms))]);
  const errorOf = (v) => v.error && { code: v.error.code, message: v.error.message };
  try {
    const port = JSON.parse(await window.webkit.messageHandlers.pacewise.postMessage(
      { cmd: 'get_video_stream_port', args: {} }));
    // Every byte but letters, digits and - _ . ! ~ * ' ( ) is encoded, "/" included.
    const url = 'http://127.0.0.1:' + port + '/' + encodeURIComponent(FILE);
    const v = document.createElement('video');
    v.muted = true;
    v.playsInline = true;
    v.preload = 'auto';
    v.src = url;
    document.body.appendChild(v);
    const failed = new Promise((_, reject) => v.addEventListener('error',
      () => reject(new Error('media error ' + JSON.stringify(errorOf(v)))), { once: true }));

    let played;
    try {
      await within(BOUND, 'play()', Promise.race([v.play(), failed]));
      played = { ok: true };
    } catch (e) {
      played = { ok: false, error: String(e) };
    }
    if (played.ok) {
      await within(BOUND, 'playback past 0.5 s', Promise.race([failed, new Promise((resolve) => {
        const check = () => (v.currentTime > 0.5 ? resolve() : setTimeout(check, 50));
        check();
      })]));
    }
    report({ port, url, played, paused: v.paused, time: v.currentTime, width: v.videoWidth,
             height: v.videoHeight, duration: v.duration, error: errorOf(v) });

    // The seek is made paused: what is read is where it landed, not how far playback has got
    // since on a busy machine.
    v.pause();
    const seeked = await within(BOUND, "'seeked'", Promise.race([failed, new Promise((resolve) => {
      v.addEventListener('seeked', () => resolve({ time: v.currentTime, ready: v.readyState }),
                         { once: true });
      v.currentTime = SEEK_TO;
    })]));
    report({ seeked });
    // Playback goes on from there; what counts is that the position moves on (the promise of
    // play() may be settled late by a pipeline still busy with the seek).
    v.play().catch(() => {});
    await within(BOUND, 'playback after the seek', Promise.race([failed, new Promise((resolve) => {
      const check = () => (v.currentTime > SEEK_TO + 0.2 ? resolve() : setTimeout(check, 50));
      check();
    })]));
    report({ later: v.currentTime, error: errorOf(v) });
  } catch (e) {
    report({ failed: String(e) });
  }
  report({ done: true });
})();
"""


FRAME_RATE = 25
FRAME_SECONDS = 1 / FRAME_RATE


def make_mp4(path):
    # Eight seconds with a key frame every second; the index stays at the end (no fast start),
    # as many cameras write it. Noise makes the file about 16 MB, too large to be fetched whole
    # before the demuxer skips ahead to the index, so the player has to ask for byte ranges.
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi",
                    "-i", "testsrc=duration=8:size=640x480:rate=%d,noise=alls=60:allf=t" % FRAME_RATE,
                    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25",
                    "-y", path], check=True)


class DesktopVideoTest(unittest.TestCase):
    def test_the_page_plays_and_seeks_a_video_from_the_video_server(self):
        with DesktopSession(PROGRAM) as session:
            video = os.path.join(session.home, "Videos", "onboard lap 1.mp4")
            os.makedirs(os.path.dirname(video))
            make_mp4(video)
            script = os.path.join(session.root, "play.js")
            with open(script, "w") as f:
                f.write("const FILE = %s;\nconst SEEK_TO = 6.5;\n" % json.dumps(video) + PLAYBACK_SCRIPT)

            run = session.start(script=script)
            found = {}
            for report in run.reports_until(lambda r: r.get("done"), 800):
                found.update(report)
            code = run.close_window(run.window_id())
            context = "\nreports: %s\nstderr:\n%s" % (json.dumps(found), "\n".join(run.stderr_lines[-40:]))
            self.assertEqual(code, 0, "the program ended badly when its window closed" + context)

            self.assertNotIn("failed", found, context)
            self.assertEqual(found["url"], "http://127.0.0.1:%d/%s"
                             % (found["port"], urllib.parse.quote(video, safe="-_.!~*'()")))
            self.assertEqual(found["played"], {"ok": True}, context)
            self.assertFalse(found["paused"], context)
            self.assertGreater(found["time"], 0.5, context)
            self.assertEqual((found["width"], found["height"]), (640, 480), context)
            self.assertAlmostEqual(found["duration"], 8, delta=0.1, msg=context)
            self.assertIsNone(found["error"], context)
            # A seek lands on a frame: within one frame duration of the test video (25 fps).
            self.assertAlmostEqual(found["seeked"]["time"], 6.5, delta=FRAME_SECONDS, msg=context)
            self.assertGreaterEqual(found["seeked"]["ready"], 2, context)
            self.assertGreater(found["later"], 6.7, context)

            # The element fetched byte ranges of the file, and every request was answered with it:
            # no refusal, no connection error, no transfer cut short.
            server = [line for line in run.stderr_lines if line.startswith("[video-server] ")]
            self.assertEqual(server[0], "[video-server] listening on 127.0.0.1:%d" % found["port"])
            answers = server[1:]
            ranged = [line for line in answers
                      if line.startswith("[video-server] GET %s Range: bytes=" % video)
                      and " → 206 bytes " in line]
            whole = "[video-server] GET %s (no Range) → 200 full (%d B)" % (video, os.path.getsize(video))
            self.assertTrue(ranged, context)
            self.assertEqual([line for line in answers if line not in ranged and line != whole], [], context)


if __name__ == "__main__":
    run_tests(globals(), "program")
