#!/usr/bin/python3
"""Looks at a tile pyramid's page in headless Chromium, as a user would.

Usage: pyramid_session.py URL WORK_DIR

Opens URL (the page kzm render --whole --tiles wrote, on a static server) in
a fresh headless Chromium of 1000 x 800 pixels, waits for its tiles, clicks
Leaflet's zoom-in button and waits for the tiles of the next zoom, leaving
what it saw in WORK_DIR for tests/web/test_pyramid.sh to judge:
  start.png, zoomed.png   the page at each step
  observations.json       the zoom, and every tile image with its size, at each step
Exit status: 0 when the session ran (whatever it saw), 1 when the browser or
the page could not be driven, with the reason on standard error.
"""

import os
import shutil
import sys
import tempfile

from browser_session import Browser, run_session, save_observations

# Every tile image on the page, and whether all have loaded and faded in.
TILES = ("(() => { const tiles = [...document.querySelectorAll('img.leaflet-tile')];"
         " return { zoom: map.getZoom(), loaded: tiles.length > 0 && tiles.every(t => t.complete"
         " && t.classList.contains('leaflet-tile-loaded') && getComputedStyle(t).opacity === '1'),"
         " tiles: tiles.map(t => ({ path: new URL(t.src).pathname, width: t.naturalWidth,"
         " shown: t.getBoundingClientRect().width })) }; })()")


def settled(browser, zoom):
    """Waits until the map is at zoom, done animating, with every tile in."""
    browser.wait_for(f"map.getZoom() === {zoom} && !map._animatingZoom"
                     f" && {TILES}.loaded && {TILES}.tiles.every(t => t.path.startsWith('/{zoom}/'))",
                     f"the tiles of zoom {zoom}")
    return browser.evaluate(TILES)


def main():
    url, work = sys.argv[1:3]
    seen = {}
    profile = tempfile.mkdtemp(prefix="kzm-chromium-")
    browser = Browser(profile)
    try:
        browser.call("Page.enable")
        browser.call("Emulation.setDeviceMetricsOverride", width=1000, height=800, deviceScaleFactor=1, mobile=False)
        browser.call("Page.navigate", url=url)
        # Until the page's script has run, map is the element of that id.
        browser.wait_for("typeof map !== 'undefined' && typeof map.getZoom === 'function'", "the page to load")
        seen["start"] = settled(browser, browser.evaluate("map.getZoom()"))
        browser.screenshot(os.path.join(work, "start.png"))

        button = browser.evaluate("(() => { const r = document.querySelector('.leaflet-control-zoom-in')"
                                  ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            browser.call("Input.dispatchMouseEvent", type=kind, x=button[0], y=button[1], button="left",
                         clickCount=1)
        seen["zoomed"] = settled(browser, seen["start"]["zoom"] + 1)
        browser.screenshot(os.path.join(work, "zoomed.png"))
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)
    save_observations(work, seen)


if __name__ == "__main__":
    run_session(main, __file__)
