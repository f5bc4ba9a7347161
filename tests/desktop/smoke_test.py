#!/usr/bin/env python3
"""Smoke tests of the real desktop program under Xvfb: window, page origin, command bridge,
grants, asset protocol, local storage across a restart, start-up failures."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import unittest
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_reports import page_script, reports_of  # noqa: E402
from run_program import DesktopSession  # noqa: E402

PROGRAM = None

class SmokeTest(unittest.TestCase):
    def test_window_page_bridge_grants_and_storage_across_a_restart(self):
        stored = "smoke-" + uuid.uuid4().hex
        with DesktopSession(PROGRAM) as session:
            data_dir = os.path.join(session.home, ".local", "share", "com.brenvo.pacewise")
            self.assertFalse(os.path.exists(data_dir))
            session_file = os.path.join(session.home, "sessions", "run1.vbo")
            os.makedirs(os.path.dirname(session_file))
            with open(session_file, "w") as f:
                f.write("File created by smoke test\n")
            first = session.start(script=page_script(session, "first.js", r"""
              // The interface mounts itself a moment after the load.
              for (let i = 0; i < 100 && !document.getElementById('root').childElementCount; i++) {
                await new Promise((resolve) => setTimeout(resolve, 50));
              }
              report({
                href: location.href,
                title: document.title,
                mounted: document.getElementById('root').childElementCount > 0,
                moduleScript: [...document.scripts].map(s => s.src),
                storedBefore: localStorage.getItem('pacewise-smoke'),
              });
              report({ fof: await call('is_fof_supported', {}) });
              report({ port: await call('get_video_stream_port', {}) });
              report({ wrongCase: await call('Is_fof_supported', {}) });
              report({ trailingBlank: await call('is_fof_supported ', {}) });
              report({ parseNoPath: await call('parse_fof_file', {}) });
              report({ exitPlugin: await call('plugin:process|exit', {}) });
              report({ executePlugin: await call('plugin:shell|execute', { program: 'sh' }) });
              report({ fsInside: await call('plugin:fs|exists', { path: %s }) });
              report({ fsOutside: await call('plugin:fs|read_file', { path: '/etc/os-release' }) });
              localStorage.setItem('pacewise-smoke', '%s');
            """ % (json.dumps(session_file), stored)))
            window = first.window_id()
            self.assertEqual(first.window_title(window), "Korvin Telemetry")
            self.assertEqual(first.window_size(window), (1280, 800))
            self.assertIn("Icon (32 x 32)", session.x11(["xprop", "-id", str(window), "_NET_WM_ICON"]))

            r = reports_of(first)
            # The router may already have sent a signed-out user on to the sign-in page.
            self.assertIn(r["href"], ("pacewise://localhost/index.html", "pacewise://localhost/login"))
            self.assertEqual(r["title"], "Korvin Telemetry")
            self.assertTrue(r["mounted"], "the page's script module did not run")
            self.assertTrue(all(src.startswith("pacewise://localhost/assets/index-")
                                for src in r["moduleScript"]), r["moduleScript"])
            self.assertIsNone(r["storedBefore"])
            self.assertEqual(r["fof"], {"ok": True, "value": True})
            self.assertTrue(r["port"]["ok"])
            # The video server listens before the page's first command.
            self.assertIsInstance(r["port"]["value"], int)
            self.assertGreater(r["port"]["value"], 0)
            self.assertEqual(r["wrongCase"], {"ok": False, "error": "command Is_fof_supported not found"})
            self.assertEqual(r["trailingBlank"], {"ok": False, "error": "command is_fof_supported  not found"})
            self.assertFalse(r["parseNoPath"]["ok"])
            self.assertIn("filePath", r["parseNoPath"]["error"])
            for key in ("exitPlugin", "executePlugin"):
                self.assertFalse(r[key]["ok"], key)
                self.assertIn("not allowed", r[key]["error"])
            # A granted call reaches the plugin, which keeps to the scope the grant hands it.
            self.assertEqual(r["fsInside"], {"ok": True, "value": True})
            self.assertFalse(r["fsOutside"]["ok"])
            # The local data folder was made private at the first start, the cookie file in it.
            self.assertEqual(os.stat(data_dir).st_mode & 0o777, 0o700)
            self.assertTrue(os.path.isfile(os.path.join(data_dir, ".cookies")))

            self.assertEqual(first.close_window(window), 0, "\n".join(first.stderr_lines))

            second = session.start(script=page_script(session, "second.js", r"""
              report({ storedAfter: localStorage.getItem('pacewise-smoke') });
            """))
            self.assertEqual(reports_of(second)["storedAfter"], stored)
            self.assertEqual(second.close_window(), 0)

    def test_asset_protocol_serves_the_scope_and_refuses_the_rest(self):
        with DesktopSession(PROGRAM) as session:
            videos = os.path.join(session.home, "videos")
            os.makedirs(videos)
            clip = os.path.join(videos, "lap one.mp4")
            with open(clip, "wb") as f:
                f.write(bytes(range(256)) * 4)
            run = session.start(script=page_script(session, "assets.js", r"""
              const asset = (p) => 'asset://localhost/' + encodeURIComponent(p);
              async function get(p, headers) {
                try {
                  const response = await fetch(asset(p), { headers });
                  const body = new Uint8Array(await response.arrayBuffer());
                  return { status: response.status, length: body.length, first: body[0],
                           range: response.headers.get('Content-Range') };
                } catch (error) { return { error: String(error) }; }
              }
              report({ whole: await get(%s) });
              report({ part: await get(%s, { Range: 'bytes=10-19' }) });
              report({ tail: await get(%s, { Range: 'bytes=1000-' }) });
              report({ outside: await get('/etc/os-release') });
              report({ missing: await get(%s) });
              report({ dotdot: await get(%s) });
            """ % (json.dumps(clip), json.dumps(clip), json.dumps(clip),
                   json.dumps(os.path.join(videos, "none.mp4")),
                   json.dumps(videos + "/../../../../etc/os-release"))))
            r = reports_of(run)
            self.assertEqual(r["whole"], {"status": 200, "length": 1024, "first": 0, "range": None})
            self.assertEqual(r["part"], {"status": 206, "length": 10, "first": 10,
                                         "range": "bytes 10-19/1024"})
            self.assertEqual(r["tail"], {"status": 206, "length": 24, "first": 1000 % 256,
                                         "range": "bytes 1000-1023/1024"})
            for key in ("outside", "missing", "dotdot"):
                self.assertEqual(r[key].get("status"), 404, (key, r[key]))
            self.assertEqual(run.close_window(), 0)

    def test_dialogs_block_the_script_and_zoom_keys_do_nothing(self):
        with DesktopSession(PROGRAM) as session:
            run = session.start(script=page_script(session, "dialogs.js", r"""
              report({ width: window.innerWidth });
              // The four zoom keys reach the page after the window has had its chance at them.
              await new Promise((resolve) => {
                let seen = 0;
                window.addEventListener('keydown', (event) => {
                  if (event.ctrlKey && event.key !== 'Control' && ++seen === 4) resolve();
                });
              });
              await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
              report({ widthAfterZoomKeys: window.innerWidth, asking: true });
              const kept = confirm('Delete this session?');
              report({ confirmed: kept });
              alert('Deleted');
              report({ alerted: true });
            """))
            window = run.window_id()
            self.assertEqual(run.next_report(), {"width": 1280})
            run.press_keys(window, "ctrl+plus", "ctrl+equal", "ctrl+KP_Add", "ctrl+minus")
            self.assertEqual(run.next_report(), {"widthAfterZoomKeys": 1280, "asking": True})
            # The confirmation is up and holds the script until it is answered.
            self.assertEqual(run.next_report(), {"scriptDialog": "confirm"})
            run.press_keys(window, "Escape")
            self.assertEqual(run.next_report(), {"confirmed": False})
            self.assertEqual(run.next_report(), {"scriptDialog": "alert"})
            run.press_keys(window, "Return")
            self.assertEqual(run.next_report(), {"alerted": True})
            self.assertEqual(run.next_report(), {"done": True})
            self.assertEqual(run.close_window(window), 0)

    @unittest.skipUnless(shutil.which("ffmpeg"), "needs ffmpeg to make a clip")
    def test_video_starts_from_script_without_a_user_gesture(self):
        with DesktopSession(PROGRAM) as session:
            clip = os.path.join(session.home, "onboard.mp4")
            subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                            "testsrc=size=160x120:rate=10", "-t", "3", "-pix_fmt", "yuv420p",
                            "-y", clip], check=True, timeout=60)
            # The clip reaches the page through the asset protocol; nothing clicks in the window.
            run = session.start(script=page_script(session, "autoplay.js", r"""
              const response = await fetch('asset://localhost/' + encodeURIComponent(%s));
              const video = document.createElement('video');
              video.src = URL.createObjectURL(await response.blob());
              document.body.appendChild(video);
              let played;
              try { await video.play(); played = 'playing'; } catch (error) { played = String(error); }
              await new Promise((resolve) => setTimeout(resolve, 700));
              report({ played, advanced: video.currentTime > 0, paused: video.paused });
            """ % json.dumps(clip)))
            r = reports_of(run)
            self.assertEqual(r["played"], "playing")
            self.assertTrue(r["advanced"])
            self.assertFalse(r["paused"])
            self.assertEqual(run.close_window(), 0)

    def test_failing_context_build_ends_with_101_and_no_window(self):
        with DesktopSession(PROGRAM) as session:
            run = session.start(extra_env={"PACEWISE_TEST_FAIL_CONTEXT": "1"})
            self.assertEqual(run.wait(30), 101)
            self.assertEqual(len(run.stderr_lines), 1, run.stderr_lines)
            self.assertIn("the generated application context failed during its creation",
                          run.stderr_lines[0])
            self.assertEqual(session.x11(["xdotool", "search", "--name", "Korvin Telemetry"]), "")

    def test_unwritable_local_data_folder_is_fatal_before_any_window(self):
        with DesktopSession(PROGRAM) as session:
            blocker = os.path.join(session.root, "not-a-folder")
            with open(blocker, "w") as f:
                f.write("in the way")
            run = session.start(extra_env={"XDG_DATA_HOME": blocker})
            code = run.wait(30)
            self.assertNotEqual(code, 0)
            self.assertEqual(run.stderr_lines[-1:],
                             ["pacewise: error while running application: cannot create the folder "
                              + blocker + "/com.brenvo.pacewise: Not a directory"])
            self.assertEqual(session.x11(["xdotool", "search", "--name", "Korvin Telemetry"]), "")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    options, rest = parser.parse_known_args()
    PROGRAM = options.program
    unittest.main(argv=[sys.argv[0], "-v", *rest])
