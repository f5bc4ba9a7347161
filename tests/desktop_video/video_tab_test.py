#!/usr/bin/env python3
"""The session page's Video tab in the real program under Xvfb, against FakeTelemetryService:
the session's and the benchmark's H.264 videos, made by ffmpeg beside their session files, load
from the program's own video server and a sector button seeks both to the sector's start, checked
by the panel; on another session only an AVI lies beside the file, and the program's real
conversion turns it into the MP4 that plays, and a conversion still under way when the window
closes ends with the program. The user is an administrator, so the panel's diagnostic block reads
the elements as they load."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from fake_telemetry_service import FakeService, build_page  # noqa: E402
from page_reports import PAGE_PRELUDE, reports_of  # noqa: E402
from run_program import DesktopSession  # noqa: E402
from test_paths import run_tests  # noqa: E402
from video_playback_test import FRAME_SECONDS, make_mp4  # noqa: E402

PROGRAM = None
FRONTEND = None
ADMIN = ("admin@example.test", "admin-pass-1")


def timing(laps):
    """Timing metrics of laps (lap, lap seconds, S1 seconds, S2 seconds, video ms by scope)."""
    metrics = []
    for lap, total, s1, s2, video in laps:
        def at(scope):
            return {"avi_time": video[scope]} if scope in video else {}
        metrics.append({"scope_id": "L%d" % lap,
                        "value": {"scope": "lap", "lap_count": lap, "total_time": total, **at("lap")}})
        for name, seconds, entry in (("S1", s1, 0), ("S2", s2, 50)):
            metrics.append({"scope_id": name,
                            "value": {"scope": "sector", "scope_name": name, "lap_count": lap,
                                      "total_time": seconds, "entry_timestamp": entry, **at(name)}})
    return metrics


# Laps with video times: the lap and sector buttons of the panel have something to seek to.
FIXTURE = {
    "sessions": [
        {"id": "s1", "session_name": "Morning Run", "filename": "Run.vbo",
         "reference_session_id": "b1", "reference_lap": 1},
        {"id": "b1", "session_name": "Pro Lap", "filename": "Pro.vbo"},
        {"id": "s2", "session_name": "Camera AVI", "filename": "Lap.vbo"},
    ],
    "bulk": {
        "s1": {"metrics": {"timing": timing([(1, 62, 31, 31, {"lap": 500, "S1": 500, "S2": 2000}),
                                             (2, 60, 2, 58, {"lap": 3000, "S1": 3000})])}},
        "b1": {"metrics": {"timing": timing([(1, 61, 30.5, 30.5, {"lap": 1000, "S1": 1000, "S2": 4000})])}},
        "s2": {"metrics": {"timing": timing([(1, 60, 30, 30, {"lap": 500})])}},
    },
}

PAGE_SCRIPT = PAGE_PRELUDE + r"""
const button = (text, root = document) =>
  [...root.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
async function open(path) {
  history.pushState({}, '', path);
  dispatchEvent(new PopStateEvent('popstate'));
  (await until(() => button('Video', document.querySelector('.tab-nav') ?? document), 'Video tab')).click();
}
const videos = () => [...document.querySelectorAll('.video-panels video')];
// A seek lands on a frame: within one frame duration of the target.
const landed = (v, t) => Math.abs(v.currentTime - t) <= %(frame)s && !v.seeking && v.readyState >= 2;
const state = (v) => ({ src: v.getAttribute('src'), time: v.currentTime, ready: v.readyState,
                        paused: v.paused, ended: v.ended, seeking: v.seeking, width: v.videoWidth,
                        error: v.error && v.error.code });
(async () => {
  try {
    await signIn(%(email)s, %(password)s);
    const WHICH = %(which)s;
    localStorage.setItem('vboDir:s1', %(runs)s);
    localStorage.setItem('vboDir:s2', %(camera)s);

    if (WHICH === 's1') {
      await open('/sessions/s1');
      // The picture size can come a moment after the metadata.
      await until(() => videos().length === 2 && videos().every((v) => v.readyState >= 1 && v.videoWidth > 0),
                  'both videos loaded');
      report({ labels: [...document.querySelectorAll('.video-panel-label')].map((e) => e.textContent),
               before: videos().map(state) });
      button('S2', document.querySelector('.sector-selector')).click();
      await until(() => landed(videos()[0], 5) && landed(videos()[1], 4), 'both seeks landed');
      const debug = () => document.querySelector('.video-debug').textContent;
      // Both seeks are checked; which check ends last, and so shows, depends on the machine.
      await until(() => /(session → 5\.00s|benchmark → 4\.00s) = OK/.test(debug()), 'the checked seek');
      report({ seeked: videos().map(state), lastSeek: debug().match(/Last seek:[^|]*/)[0] });
      button('▶ Play').click();
      await until(() => videos()[0].currentTime > 5.3 && videos()[1].currentTime > 4.3,
                  'playback after the seek');
      report({ playing: videos().map(state) });
      // A video held up on a busy machine can let the other play to its end, which stops the panel.
      button('⏸ Pause')?.click();
      await until(() => videos().every((v) => v.paused && !v.seeking), 'both videos paused');
      // Long enough for a time update that would still come.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const readout = () => document.querySelector('.time-display').textContent;
      report({ paused: videos().map(state), pausedReadout: readout() });
      // A session video chosen by hand (the dialog answers the test's pick) joins the pair where
      // the S2 seek set the two apart: the benchmark's time plus 1 s.
      button('📂 Open Session Video').click();
      await until(() => document.querySelector('.video-panel-label').textContent.includes(%(other)s) &&
                        videos()[0].readyState >= 2 && !videos()[0].seeking && videos()[0].currentTime > 0,
                  'the video chosen by hand in its place');
      await new Promise((resolve) => setTimeout(resolve, 1000));
      report({ attached: videos().map(state), attachedReadout: readout(),
               attachedLabel: document.querySelector('.video-panel-label').textContent });
    } else {
      await open('/sessions/s2');
      await until(() => videos().length === 1 && videos()[0].readyState >= 1, 'the converted video');
      report({ converted: state(videos()[0]),
               convertedLabel: document.querySelector('.video-panel-label').textContent,
               errors: [...document.querySelectorAll('.video-error')].map((e) => e.textContent) });
      button('▶ Play').click();
      await until(() => videos()[0].currentTime > 1, 'playback of the converted video');
      button('⏸ Pause').click();
    }
  } catch (e) {
    // The videos as they stood when a wait gave up: what a failure under load needs to be read.
    report({ failed: String(e), videosAtFailure: videos().map(state) });
  }
  report({ done: true });
})();
"""


def make_avi(path):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi",
                    "-i", "testsrc=duration=4:size=320x240:rate=24", "-c:v", "mjpeg", "-q:v", "5",
                    "-y", path], check=True)


# An ffmpeg that refuses every encoder probe and, asked to convert, writes the start of its
# output, says so, and then takes as long as a long recording would.
SLOW_FFMPEG = """#!/bin/bash
case " $* " in *" lavfi "*) exit 1;; esac
for output; do :; done
printf 'part of a video' > "$output"
echo $$ > "%(marker)s"
exec sleep 300
"""


def wait_for_file(path, timeout):
    deadline = time.monotonic() + timeout
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.2)
    return True


def process_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


def video_time(seconds):
    """The panel's readout of a time: minutes, seconds and hundredths, cut, not rounded."""
    hundredths = int(seconds * 100 + 1e-9)
    return "%d:%02d.%02d" % (hundredths // 6000, hundredths // 100 % 60, hundredths % 100)


def server_url(port, path):
    return "http://127.0.0.1:%d/%s" % (port, urllib.parse.quote(path, safe="-_.!~*'()"))


class DesktopVideoTabTest(unittest.TestCase):
    def test_videos_beside_the_session_files_play_seek_and_an_avi_converts(self):
        with tempfile.TemporaryDirectory() as tmp:
            fixture = os.path.join(tmp, "fixture.json")
            with open(fixture, "w") as f:
                json.dump(FIXTURE, f)
            with FakeService(FRONTEND, fixture) as service, DesktopSession(PROGRAM) as session:
                page = os.path.join(tmp, "page")
                build_page(FRONTEND, service.base_url, page)
                runs = os.path.join(session.home, "Videos", "runs")
                camera = os.path.join(session.home, "Videos", "camera")
                os.makedirs(runs)
                os.makedirs(camera)
                make_mp4(os.path.join(runs, "Run_0001.mp4"))
                make_mp4(os.path.join(runs, "Pro_0001.mp4"))
                other = os.path.join(runs, "Onboard 2.mp4")
                make_mp4(other)
                avi = os.path.join(camera, "Lap.avi")
                make_avi(avi)
                results = {}
                for which in ("s1", "s2"):
                    script = os.path.join(session.root, "video_tab_%s.js" % which)
                    with open(script, "w") as f:
                        f.write(PAGE_SCRIPT % {"email": json.dumps(ADMIN[0]), "password": json.dumps(ADMIN[1]),
                                               "which": json.dumps(which), "runs": json.dumps(runs),
                                               "camera": json.dumps(camera), "frame": FRAME_SECONDS,
                                               "other": json.dumps(os.path.basename(other))})
                    run = session.start(script=script, page_dir=page,
                                        extra_env={"PACEWISE_TEST_DIALOG_PICK": other})
                    r = reports_of(run, timeout=600)
                    run.close_window(run.window_id())
                    context = "\nreports: %s\nstderr:\n%s" % (json.dumps(r), "\n".join(run.stderr_lines[-40:]))
                    listening = [line for line in run.stderr_lines
                                 if line.startswith("[video-server] listening on ")]
                    self.assertTrue(listening, context)
                    results[which] = (r, int(listening[0].rsplit(":", 1)[1]), context)

                r, port, context = results["s1"]
                self.assertEqual(r["labels"], ["Session — Run_0001.mp4", "Benchmark — b1, Lap 1 (Pro_0001.mp4)"],
                                 context)
                self.assertEqual([v["src"] for v in r["before"]],
                                 [server_url(port, os.path.join(runs, name))
                                  for name in ("Run_0001.mp4", "Pro_0001.mp4")], context)
                self.assertEqual([v["width"] for v in r["before"]], [640, 640], context)
                # Lap 2, the best, is chosen at first; its S2 has no video time of its own, so it
                # starts at the lap's 3 s plus S1's 2 s. The benchmark's lap 1 has its S2 at 4 s.
                session_video, benchmark_video = r["seeked"]
                self.assertAlmostEqual(session_video["time"], 5, delta=FRAME_SECONDS, msg=context)
                self.assertAlmostEqual(benchmark_video["time"], 4, delta=FRAME_SECONDS, msg=context)
                self.assertIn(r["lastSeek"].strip(), ["Last seek: benchmark → 4.00s = OK (actual: 4.00s)",
                                                      "Last seek: session → 5.00s = OK (actual: 5.00s)"],
                              context)
                self.assertEqual([not v["paused"] or v["ended"] for v in r["playing"]], [True, True], context)
                # After Pause the readout shows where the session video stopped.
                paused_session, paused_benchmark = r["paused"]
                self.assertEqual(r["pausedReadout"].split(" / ")[0], video_time(paused_session["time"]), context)
                # The video chosen by hand stands 1 s after the benchmark, as the S2 seek set them
                # (within its 8 s), and the readout shows it.
                attached_session, attached_benchmark = r["attached"]
                self.assertEqual(r["attachedLabel"], "Session — Onboard 2.mp4", context)
                self.assertEqual(attached_session["src"], server_url(port, other), context)
                self.assertAlmostEqual(attached_benchmark["time"], paused_benchmark["time"], delta=1e-6, msg=context)
                self.assertAlmostEqual(attached_session["time"], min(attached_benchmark["time"] + 1, 8),
                                       delta=FRAME_SECONDS, msg=context)
                self.assertEqual(r["attachedReadout"].split(" / ")[0], video_time(attached_session["time"]), context)

                r, port, context = results["s2"]
                mp4 = os.path.join(camera, "Lap.mp4")
                self.assertTrue(os.path.isfile(mp4), context)
                self.assertEqual(r["converted"]["src"], server_url(port, mp4), context)
                self.assertEqual(r["convertedLabel"], "Session — Lap.mp4", context)
                self.assertIsNone(r["converted"]["error"], context)
                self.assertEqual(r["errors"], [], context)
                probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "stream=codec_name", "-of", "csv=p=0", mp4],
                                       capture_output=True, text=True, check=True)
                self.assertEqual(probe.stdout.strip(), "h264")

    def test_closing_the_window_ends_a_conversion_under_way(self):
        with tempfile.TemporaryDirectory() as tmp:
            fixture = os.path.join(tmp, "fixture.json")
            with open(fixture, "w") as f:
                json.dump(FIXTURE, f)
            with FakeService(FRONTEND, fixture) as service, DesktopSession(PROGRAM) as session:
                page = os.path.join(tmp, "page")
                build_page(FRONTEND, service.base_url, page)
                camera = os.path.join(session.home, "Videos", "camera")
                os.makedirs(camera)
                avi = os.path.join(camera, "Lap.avi")
                make_avi(avi)
                tools = os.path.join(tmp, "tools")
                os.makedirs(tools)
                marker = os.path.join(tmp, "converting")
                ffmpeg = os.path.join(tools, "ffmpeg")
                with open(ffmpeg, "w") as f:
                    f.write(SLOW_FFMPEG % {"marker": marker})
                os.chmod(ffmpeg, 0o755)
                script = os.path.join(session.root, "video_tab_closing.js")
                with open(script, "w") as f:
                    f.write(PAGE_SCRIPT % {"email": json.dumps(ADMIN[0]), "password": json.dumps(ADMIN[1]),
                                           "which": json.dumps("s2"), "runs": json.dumps(camera),
                                           "camera": json.dumps(camera), "frame": FRAME_SECONDS,
                                           "other": json.dumps("")})
                run = session.start(script=script, page_dir=page,
                                    extra_env={"PATH": tools + os.pathsep + os.environ.get("PATH", "")})
                started = wait_for_file(marker, 300)
                context = "\nstderr:\n%s" % "\n".join(run.stderr_lines[-40:])
                self.assertTrue(started, "the conversion never started" + context)
                with open(marker) as f:
                    converter = int(f.read())
                # The program ends as soon as its window closes, not when the conversion would.
                self.assertEqual(run.close_window(run.window_id(), timeout=30), 0, context)
                self.assertFalse(process_alive(converter), context)
                self.assertFalse(os.path.exists(os.path.join(camera, "Lap.mp4.tmp")), context)
                self.assertFalse(os.path.exists(os.path.join(camera, "Lap.mp4")), context)


if __name__ == "__main__":
    run_tests(globals(), "program", "frontend")
