#!/usr/bin/env python3
"""Smoke tests of the real desktop program under Xvfb: window, page origin, command bridge,
grants, asset protocol, local storage across a restart, start-up failures."""

import json
import os
import shutil
import socket
import subprocess
import sys
import unittest
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_reports import page_script, reports_of  # noqa: E402
from run_program import EVENT_BOUND, DesktopSession, HarnessError, send_window_close  # noqa: E402
from test_paths import run_tests  # noqa: E402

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
              // The interface mounts itself a moment after the load (a long one on a busy machine).
              while (!document.getElementById('root').childElementCount) {
                await new Promise((resolve) => setTimeout(resolve, 50));
              }
              report({
                href: location.href,
                title: document.title,
                mounted: document.getElementById('root').childElementCount > 0,
                moduleScript: [...document.scripts].map(s => s.src),
                storedBefore: localStorage.getItem('pacewise-smoke'),
              });
              // The parts the page fetches when first shown come from the same origin as modules.
              const entry = [...document.scripts].find((s) => s.type === 'module').src;
              const chunks = [...(await (await fetch(entry)).text()).matchAll(/import\(`\.\/([^`]+\.js)`\)/g)]
                .map((m) => m[1]);
              const loaded = [];
              for (const name of chunks) {
                try {
                  loaded.push(Object.keys(await import(new URL('./' + name, entry).href)).length > 0);
                } catch (error) { loaded.push(String(error)); }
              }
              report({ lazyChunks: { count: chunks.length, loaded } });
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
            self.assertGreaterEqual(r["lazyChunks"]["count"], 2)
            self.assertEqual(r["lazyChunks"]["loaded"], [True] * r["lazyChunks"]["count"])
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
            # Links inside the scope to a file and a folder outside it are not followed out.
            os.symlink("/etc/passwd", os.path.join(videos, "passwd.mp4"))
            os.symlink("/etc", os.path.join(videos, "etc"))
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
              report({ fileLink: await get(%s) });
              report({ folderLink: await get(%s) });
            """ % (json.dumps(clip), json.dumps(clip), json.dumps(clip),
                   json.dumps(os.path.join(videos, "none.mp4")),
                   json.dumps(videos + "/../../../../etc/os-release"),
                   json.dumps(os.path.join(videos, "passwd.mp4")),
                   json.dumps(os.path.join(videos, "etc", "os-release")))))
            r = reports_of(run)
            self.assertEqual(r["whole"], {"status": 200, "length": 1024, "first": 0, "range": None})
            self.assertEqual(r["part"], {"status": 206, "length": 10, "first": 10,
                                         "range": "bytes 10-19/1024"})
            self.assertEqual(r["tail"], {"status": 206, "length": 24, "first": 1000 % 256,
                                         "range": "bytes 1000-1023/1024"})
            for key in ("outside", "missing", "dotdot", "fileLink", "folderLink"):
                self.assertEqual(r[key].get("status"), 404, (key, r[key]))
            self.assertEqual(run.close_window(), 0)

    def test_a_picked_video_whose_name_is_not_utf8_is_served_under_the_name_the_page_was_shown(self):
        with DesktopSession(PROGRAM) as session:
            # Outside every granted folder: only the pick lets the asset protocol reach it (the
            # video server serves its roots, /tmp among them).
            outside = os.path.join(session.root, "outside")
            os.makedirs(outside)
            clip = os.path.join(outside, os.fsdecode(b"lap\xe9.mp4"))
            with open(clip, "wb") as f:
                f.write(bytes(range(256)) * 2)
            with open(os.path.join(outside, os.fsdecode(b"lap\xe8.mp4")), "wb") as f:
                f.write(b"not picked")
            run = session.start(script=page_script(session, "picked_asset.js", r"""
              const picked = await call('plugin:dialog|open', { options: {} });
              const response = await fetch('asset://localhost/' + encodeURIComponent(picked.value));
              const body = new Uint8Array(await response.arrayBuffer());
              report({ picked, status: response.status, length: body.length, last: body[body.length - 1] });
              const port = await call('get_video_stream_port', {});
              // The page may not read the answer (the server sends no CORS headers); its log line tells.
              await fetch('http://127.0.0.1:' + port.value + '/' + encodeURIComponent(picked.value), { mode: 'no-cors' });
            """), extra_env={"PACEWISE_TEST_DIALOG_PICK": clip})
            r = reports_of(run)
            self.assertEqual(r["picked"], {"ok": True, "value": os.fsencode(clip).decode("utf-8", "replace")})
            self.assertEqual((r["status"], r["length"], r["last"]), (200, 512, 255))
            self.assertEqual(run.close_window(), 0)
            self.assertIn("[video-server] GET %s (no Range) → 200 full (512 B)" % r["picked"]["value"], run.stderr_lines)

    def test_a_huge_shell_open_target_is_refused_and_the_program_lives(self):
        with DesktopSession(PROGRAM) as session:
            run = session.start(script=page_script(session, "open.js", r"""
              report({ open: await call('plugin:shell|open', { path: 'https://' + 'a'.repeat(100000) }) });
              report({ after: await call('is_fof_supported', {}) });
            """))
            r = reports_of(run)
            self.assertFalse(r["open"]["ok"], str(r["open"])[:200])
            self.assertEqual(r["after"], {"ok": True, "value": True})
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

    def test_context_menu_offers_only_editing_entries_where_they_apply(self):
        with DesktopSession(PROGRAM) as session:
            run = session.start(script=page_script(session, "menu.js", r"""
              const field = document.createElement('input');
              field.value = 'lap notes';
              Object.assign(field.style, { position: 'fixed', left: '20px', top: '20px',
                                           width: '300px', height: '40px', zIndex: 10 });
              document.body.appendChild(field);
              field.focus();
              field.select();
              await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
              report({ fieldReady: true });
              await new Promise(() => {});  // the test closes the window
            """))
            window = run.window_id()
            self.assertEqual(run.next_report(), {"fieldReady": True})
            click = ["xdotool", "mousemove", "--window", str(window), "{x}", "{y}", "click", "3"]
            session.x11([a.format(x=170, y=40) for a in click])
            self.assertEqual(run.next_report(), {"contextMenu": ["Cut", "Copy", "Paste", "Select All"]})
            # The menu is reported just before it shows, and a key sent before it is up goes to
            # the page: send Escape until the menu says it has closed.
            for _ in range(EVENT_BOUND // 5):
                run.press_keys(window, "Escape")
                try:
                    self.assertEqual(run.next_report(timeout=5), {"contextMenuDismissed": True})
                    break
                except HarnessError:
                    continue
            else:
                self.fail("the context menu never closed")
            session.x11([a.format(x=900, y=600) for a in click])  # plain page: no Back, Reload, ...
            self.assertEqual(run.next_report(), {"contextMenu": []})
            self.assertEqual(run.close_window(window), 0)

    def test_the_window_shows_the_page_colour_before_the_page_paints_its_own(self):
        with DesktopSession(PROGRAM) as session:
            # A page with no colour of its own: what shows is the window's and the view's.
            page = os.path.join(session.root, "bare-page")
            os.makedirs(page)
            with open(os.path.join(page, "index.html"), "w") as f:
                f.write("<!doctype html><html><body><p>bare</p></body></html>")
            run = session.start(page_dir=page, script=page_script(session, "bare.js", r"""
              await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
              report({ painted: getComputedStyle(document.body).backgroundColor });
            """))
            window = run.window_id()
            self.assertEqual(run.next_report(), {"painted": "rgba(0, 0, 0, 0)"})
            pixel = session.x11(["import", "-window", str(window), "-crop", "1x1+640+600", "+repage", "txt:-"])
            self.assertIn("srgb(15,15,26)", pixel.lower(), pixel)  # #0f0f1a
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
              // Playback has advanced once the position moves, however long that takes here.
              if (played === 'playing')
                while (video.currentTime === 0 && !video.paused && !video.error)
                  await new Promise((resolve) => setTimeout(resolve, 50));
              report({ played, advanced: video.currentTime > 0, paused: video.paused });
            """ % json.dumps(clip)))
            r = reports_of(run)
            self.assertEqual(r["played"], "playing")
            self.assertTrue(r["advanced"])
            self.assertFalse(r["paused"])
            self.assertEqual(run.close_window(), 0)

    def test_closing_while_requests_are_answered_ends_the_program_cleanly(self):
        # Requests still under way when the window closes, answered only once it has: the
        # program must neither crash on the late answers nor wait for what it abandons.
        requests = 40
        with DesktopSession(PROGRAM) as session, \
                socket.create_server(("127.0.0.1", 0), backlog=requests) as server:
            port = server.getsockname()[1]
            run = session.start(script=page_script(session, "held.js", r"""
              for (let i = 0; i < %d; i++) {
                const config = { method: 'GET', url: 'http://127.0.0.1:%d/held/' + i, headers: [] };
                const started = await call('plugin:http|fetch', { clientConfig: config });
                if (!started.ok) throw new Error(started.error);
                bridge.postMessage({ cmd: 'plugin:http|fetch_send', args: { rid: started.value } });
              }
            """ % (requests, port)))
            reports_of(run)
            server.settimeout(30)
            connections = []
            try:
                while len(connections) < requests:
                    connection, _ = server.accept()
                    connections.append(connection)
                    connection.settimeout(30)
                    head = b""
                    while b"\r\n\r\n" not in head:
                        chunk = connection.recv(4096)
                        self.assertTrue(chunk, "a connection closed before its request was sent")
                        head += chunk
                send_window_close(session.display, run.window_id())
                for connection in connections:
                    try:
                        connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n"
                                           b"Set-Cookie: late=1; Path=/\r\n\r\nok")
                    except OSError:
                        pass  # already abandoned
                self.assertEqual(run.wait(30), 0, "\n".join(run.stderr_lines[-20:]))
            finally:
                for connection in connections:
                    connection.close()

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
    run_tests(globals(), "program")
