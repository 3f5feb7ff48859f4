#!/usr/bin/python3
"""Drives the test bed's page in headless Chromium over its debugging protocol.

Usage: browser_session.py WEB_DIR WORK_DIR PICKED_MAP PICKED_PNG BROKEN_MAP

Serves WEB_DIR (build-web) on a local port, opens the page in a fresh
headless Chromium and plays the user's part, leaving what it saw in WORK_DIR
for tests/web/test_browser.sh to judge:
  start.png         the canvas once the first frames after "Windowed" are in
  page.png          the whole page then
  moved.png         after holding Right
  escaped.png       after Escape
  stopped.png       after holding Right again once stopped
  picked.png        after picking PICKED_MAP and PICKED_PNG in the file input
  observations.json the page's state at each step, and timings
Exit status: 0 when the session ran (whatever it saw), 1 when the browser or
the page could not be driven, with the reason on standard error.
"""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.request

import websocket  # Debian's python3-websocket

TIMEOUT = 60


class Browser:
    """A headless Chromium with one page, reached over its debugging socket."""

    def __init__(self, profile):
        command = [
            shutil.which("chromium") or "chromium",
            "--headless", "--no-sandbox", "--disable-gpu",
            # WebGL without a GPU: drawn by SwiftShader.
            "--enable-unsafe-swiftshader",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--no-first-run", "--no-default-browser-check", "--mute-audio",
            "--remote-debugging-port=0", "--user-data-dir=" + profile, "about:blank",
        ]
        self.process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        port_file = os.path.join(profile, "DevToolsActivePort")
        deadline = time.time() + TIMEOUT
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.process.poll() is not None:
                raise RuntimeError("chromium did not open its debugging port")
            time.sleep(0.1)
        port = open(port_file).read().split()[0]
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json"))
        page = next(t for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=TIMEOUT,
                                                  suppress_origin=True)
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message["result"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, what, seconds=TIMEOUT):
        deadline = time.time() + seconds
        while not self.evaluate(expression):
            if time.time() > deadline:
                raise RuntimeError("timed out waiting for " + what)
            time.sleep(0.05)

    def click(self, element_id):
        box = self.evaluate(f"(() => {{ const r = document.getElementById('{element_id}')"
                            ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left", clickCount=1)

    def key(self, kind, name, code):
        self.call("Input.dispatchKeyEvent", type=kind, key=name, code=name, windowsVirtualKeyCode=code,
                  nativeVirtualKeyCode=code)

    def hold(self, name, code, seconds):
        self.key("rawKeyDown", name, code)
        time.sleep(seconds)
        self.key("keyUp", name, code)

    def screenshot(self, path, clip=None):
        params = {"format": "png"}
        if clip:
            params["clip"] = clip
        data = base64.b64decode(self.call("Page.captureScreenshot", **params)["data"])
        with open(path, "wb") as out:
            out.write(data)
        return data

    def canvas_picture(self, path):
        """Saves the canvas as the screen shows it, once two shots in a row agree."""
        box = self.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                            " return [r.x, r.y]; })()")
        clip = {"x": box[0], "y": box[1], "width": 800, "height": 600, "scale": 1}
        previous = None
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            shot = self.screenshot(path, clip)
            if shot == previous:
                return
            previous = shot
            time.sleep(0.2)
        raise RuntimeError("the canvas never held still")

    def close(self):
        try:
            self.socket.close()
        finally:
            os.killpg(self.process.pid, 9)
            self.process.wait()


def serve(folder):
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    handler.func.log_message = lambda *args: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def open_page(browser, url, ready="window.kzmPage && kzmPage.ready", height=1100):
    """Opens url in a 1000-pixel-wide view and waits until the expression ready holds."""
    browser.call("Page.enable")
    browser.call("Emulation.setDeviceMetricsOverride", width=1000, height=height, deviceScaleFactor=1, mobile=False)
    browser.call("Page.navigate", url=url)
    browser.wait_for(ready, "the page to load")


def pick_files(browser, paths, count="(kzmPage.shown || 0)"):
    """Picks the files in the page's file input; waits until the expression count has grown."""
    document = browser.call("DOM.getDocument")
    node = browser.call("DOM.querySelector", nodeId=document["root"]["nodeId"], selector="#files")
    before = browser.evaluate(count)
    browser.call("DOM.setFileInputFiles", files=[os.path.abspath(p) for p in paths], nodeId=node["nodeId"])
    browser.wait_for(f"{count} > {before}", "the picked files to be opened")


def state(browser):
    return browser.evaluate("(() => { const p = kzmPage; return { choice: p.choice, running: p.running,"
                            " notice: p.notice, output: p.output,"
                            " dialogHidden: document.getElementById('dialog').hidden,"
                            " canvasHidden: document.getElementById('canvas').hidden }; })()")


def save_observations(work, seen):
    """What a session saw, for its shell test to judge."""
    with open(os.path.join(work, "observations.json"), "w") as out:
        json.dump(seen, out, indent=1)


def run_session(main, script):
    """Runs a session's main; exit status 1 with the reason, not a trace, for the test's log."""
    try:
        main()
    except Exception as error:
        where = [f"line {f.lineno} ({f.line})" for f in traceback.extract_tb(error.__traceback__)
                 if f.filename == script]
        print(f"{os.path.basename(script)}: {error!r} at {', '.join(where)}", file=sys.stderr)
        sys.exit(1)


def main():
    web_dir, work, picked_map, picked_png, broken_map = sys.argv[1:6]
    server = serve(web_dir)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    seen = {}
    profile = tempfile.mkdtemp(prefix="kzm-chromium-")
    browser = Browser(profile)
    try:
        open_page(browser, url)
        seen["ready_ms"] = browser.evaluate("performance.now()")
        seen["dialog"] = browser.evaluate(
            "(() => { const place = id => { const r = document.getElementById(id).getBoundingClientRect();"
            " const d = document.querySelector('#dialog .client').getBoundingClientRect();"
            " return [r.x - d.x, r.y - d.y, r.width, r.height, document.getElementById(id).textContent]; };"
            " return { title: document.getElementById('dialog-title').textContent,"
            " credit: place('credit'), windowed: place('windowed'), fullscreen: place('fullscreen'),"
            " quit: place('quit') }; })()")

        browser.evaluate("kzmPage.clickedAt = performance.now()")
        browser.click("windowed")
        # The page's own next animation frame comes after the one that drew.
        browser.evaluate("new Promise(done => requestAnimationFrame(() => {"
                         " kzmPage.firstFrameAt = performance.now(); done(); }))")
        seen["first_frame_ms"] = browser.evaluate("kzmPage.firstFrameAt")
        seen["click_to_frame_ms"] = browser.evaluate("kzmPage.firstFrameAt - kzmPage.clickedAt")
        seen["windowed"] = state(browser)
        browser.canvas_picture(os.path.join(work, "start.png"))
        # The whole page as it looks now, for a person to look at.
        browser.screenshot(os.path.join(work, "page.png"))

        browser.hold("ArrowRight", 39, 0.5)
        browser.canvas_picture(os.path.join(work, "moved.png"))

        browser.key("rawKeyDown", "Escape", 27)
        browser.key("keyUp", "Escape", 27)
        browser.wait_for("!kzmPage.running", "Escape to stop the loop", 10)
        browser.canvas_picture(os.path.join(work, "escaped.png"))
        browser.hold("ArrowRight", 39, 0.3)
        browser.canvas_picture(os.path.join(work, "stopped.png"))
        seen["escaped"] = state(browser)

        pick_files(browser, [picked_map, picked_png])
        browser.canvas_picture(os.path.join(work, "picked.png"))
        seen["picked"] = state(browser)

        pick_files(browser, [broken_map])
        seen["broken"] = state(browser)
        seen["broken_notice_shown"] = browser.evaluate("!document.getElementById('notice').hidden &&"
                                                       " document.getElementById('notice').textContent")

        open_page(browser, url)
        browser.click("quit")
        time.sleep(0.5)
        seen["quit"] = state(browser)
        # A drawing context exists once SDL has made a display.
        seen["quit_display"] = browser.evaluate("!!Module.ctx")
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    save_observations(work, seen)


if __name__ == "__main__":
    run_session(main, __file__)
