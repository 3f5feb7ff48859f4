#!/usr/bin/python3
"""Drives the viewer page (view.html) in headless Chromium, as a user would.

Usage: view_session.py SITE_DIR WORK_DIR MAP PICTURE ANIMATED_MAP BROKEN_MAP TILED_MAP TILED_TILESET
                       TILED_PICTURE TILED_JPEG

Serves SITE_DIR (the built page, with the sample world in world/) on a local
port, opens the page in a fresh headless Chromium and plays the user's part,
leaving what it saw in WORK_DIR for tests/web/test_view_page.sh to judge:
  picked.png        the canvas after picking MAP and PICTURE in the file input
  zoomed.png        after two wheel steps in about the canvas point (400, 300)
  dragged.png       after dragging the map 100 pixels left and 60 up
  hidden.png        after key 1 (layer 0 hidden)
  boxed.png         after layer 1's checkbox is unticked as well
  paused.png        the animated map, paused by Space a while after it opened
  addressed.png     the page opened as view.html?map=world/NewWorld.kzm
  tiled-picked.png  after picking TILED_MAP, TILED_TILESET and TILED_PICTURE
  tiled-addressed.png the page opened as view.html?map=tiled/w.world
  observations.json the page's state at each step
Exit status: 0 when the session ran (whatever it saw), 1 when the browser or
the page could not be driven, with the reason on standard error.
"""

import os
import shutil
import sys
import tempfile
import time

from browser_session import Browser, open_page, pick_files, run_session, save_observations, serve

STATE = ("(() => { const v = kzmView; return { shown: v.shown, failures: v.failures, failure: v.failure,"
         " note: v.note, title: v.title, hidden: v.hidden,"
         " failureShown: !document.getElementById('failure').hidden"
         " && document.getElementById('failure').textContent,"
         " boxes: [...document.querySelectorAll('#layers input')].map(b => [b.dataset.layer, b.checked]) }; })()")


def open_viewer(browser, url):
    open_page(browser, url, "window.kzmView && kzmView.ready", 1200)


def pick(browser, paths):
    """Picks the files in the file input; waits until the page has shown a map or a failure."""
    pick_files(browser, paths, "(kzmView.shown + kzmView.failures)")


def canvas_point(browser, x, y):
    box = browser.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                           " return [r.x, r.y]; })()")
    return box[0] + x, box[1] + y


def mouse(browser, kind, point, **extra):
    browser.call("Input.dispatchMouseEvent", type=kind, x=point[0], y=point[1], **extra)


def press(browser, key, code, virtual_key):
    for kind in ("rawKeyDown", "keyUp"):
        browser.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=virtual_key,
                     nativeVirtualKeyCode=virtual_key)


def title_has(browser, text):
    browser.wait_for(f"kzmView.title.includes({text!r})", f"the title to say {text}", 10)


def open_address(browser, url, what, shot=None):
    """Opens the page at url; waits until it has shown a map (then saved by shot) or a failure."""
    open_viewer(browser, url)
    browser.wait_for("kzmView.shown + kzmView.failures > 0", what)
    if shot:
        title_has(browser, "zoom 100%")
        shot()
    return browser.evaluate(STATE)


def main():
    site, work, picked_map, picked_png, animated_map, broken_map = sys.argv[1:7]
    tiled_map, tiled_tileset, tiled_png, tiled_jpeg = sys.argv[7:11]
    server = serve(site)
    base = f"http://127.0.0.1:{server.server_address[1]}/view.html"
    seen = {}
    profile = tempfile.mkdtemp(prefix="kzm-chromium-")
    browser = Browser(profile)
    shot = lambda name: browser.canvas_picture(os.path.join(work, name))
    try:
        open_viewer(browser, base)
        seen["empty"] = browser.evaluate(STATE)
        seen["canvas_hidden"] = browser.evaluate("document.getElementById('canvas').hidden")

        pick(browser, [picked_map, picked_png])
        title_has(browser, "zoom 100%")
        shot("picked.png")
        seen["picked"] = browser.evaluate(STATE)

        # Two wheel steps in, about the canvas point (400, 300).
        middle = canvas_point(browser, 400, 300)
        mouse(browser, "mouseMoved", middle)
        for _ in range(2):
            mouse(browser, "mouseWheel", middle, deltaX=0, deltaY=-100)
            time.sleep(0.1)
        title_has(browser, "zoom 200%")
        shot("zoomed.png")
        seen["zoomed"] = browser.evaluate(STATE)

        # A drag in steps, each seen by a frame of its own.
        mouse(browser, "mousePressed", middle, button="left", buttons=1, clickCount=1)
        time.sleep(0.2)
        for step in range(1, 5):
            mouse(browser, "mouseMoved", (middle[0] - 25 * step, middle[1] - 15 * step), button="left", buttons=1)
            time.sleep(0.1)
        mouse(browser, "mouseReleased", (middle[0] - 100, middle[1] - 60), button="left", buttons=0, clickCount=1)
        time.sleep(0.3)
        shot("dragged.png")

        press(browser, "1", "Digit1", 49)
        title_has(browser, "hidden layers 0")
        shot("hidden.png")
        seen["hidden"] = browser.evaluate(STATE)
        browser.evaluate("document.querySelector('#layers input[data-layer=\"1\"]').click()")
        title_has(browser, "hidden layers 0 1")
        shot("boxed.png")
        seen["boxed"] = browser.evaluate(STATE)

        pick(browser, [broken_map])
        seen["broken"] = browser.evaluate(STATE)
        seen["broken_output"] = browser.evaluate("kzmView.output")

        pick(browser, [animated_map, picked_png])
        title_has(browser, "playing")
        time.sleep(0.5)
        seen["playing"] = browser.evaluate(STATE)
        press(browser, " ", "Space", 32)
        title_has(browser, "paused at")
        shot("paused.png")
        seen["paused"] = browser.evaluate(STATE)

        seen["addressed"] = open_address(browser, base + "?map=world/NewWorld.kzm",
                                         "the map in the address to be opened", lambda: shot("addressed.png"))
        seen["missing"] = open_address(browser, base + "?map=world/missing.kzm", "the missing map to be reported")

        pick(browser, [tiled_map, tiled_tileset, tiled_png])
        title_has(browser, "zoom 100%")
        shot("tiled-picked.png")
        seen["tiled_picked"] = browser.evaluate(STATE)
        pick(browser, [tiled_map, tiled_tileset])
        seen["tiled_unpictured"] = browser.evaluate(STATE)
        pick(browser, [tiled_map, tiled_tileset, tiled_jpeg])
        seen["tiled_jpeg"] = browser.evaluate(STATE)

        seen["tiled_addressed"] = open_address(browser, base + "?map=tiled/w.world",
                                               "the Tiled world in the address to be opened",
                                               lambda: shot("tiled-addressed.png"))
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    save_observations(work, seen)


if __name__ == "__main__":
    run_session(main, __file__)
