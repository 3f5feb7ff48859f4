#!/usr/bin/env bash
# The test bed's page in headless Chromium, as a user meets it: the dialog's
# three choices appear; Windowed shows the sample map as kzm render draws it;
# holding Right moves it to the right by whole steps of 6 pixels; Escape stops
# the loop; a map picked in the file input is shown as kzm render draws it; a
# broken map shows the desktop's load failure; Quit draws nothing.
#
# Usage: test_browser.sh BIN_DIR WEB_DIR (the desktop build's bin dir, for
# kzm and the sample world, and build-web).
source "$(dirname "$0")/../e2e/lib.sh"

WEB=$(cd "$2" && pwd)
[ -f "$WEB/index.html" ] && [ -f "$WEB/index.wasm" ] && [ -f "$WEB/index.data" ] || fail "$WEB holds no built page"
command -v chromium >/dev/null || fail "chromium is missing (scripts/web-deps installs it)"

# A map of the user's own: the sample map under another name with its
# tileset's colours turned round; and a map whose header announces a version
# string of 2 GiB in a file of 7 bytes.
cp "$BIN/NewWorld.kzm" "$WORK/mine.kzm"
convert "$BIN/resource0.png" -negate "$WORK/art.png"
printf 'KZM\377\377\377\177' >"$WORK/broken.kzm"

/usr/bin/python3 "$(dirname "$0")/browser_session.py" "$WEB" "$WORK" "$WORK/mine.kzm" "$WORK/art.png" \
  "$WORK/broken.kzm" || fail "the browser session did not run"
seen() { /usr/bin/python3 -c 'import json, sys; print(eval(sys.argv[1], {}, json.load(open(sys.argv[2]))))' \
  "$1" "$WORK/observations.json"; }

[ "$(seen 'dialog["title"]')" = "KZM Test Game Engine" ] || fail "the dialog's title is $(seen 'dialog["title"]')"
[ "$(seen 'dialog["credit"]')" = "[0, 5, 300, 24, 'by Quillon Varr']" ] || fail "credit: $(seen 'dialog["credit"]')"
[ "$(seen 'dialog["windowed"]')" = "[10, 40, 90, 24, 'Windowed']" ] || fail "Windowed: $(seen 'dialog["windowed"]')"
[ "$(seen 'dialog["fullscreen"]')" = "[115, 40, 90, 24, 'Full Screen']" ] ||
  fail "Full Screen: $(seen 'dialog["fullscreen"]')"
[ "$(seen 'dialog["quit"]')" = "[220, 40, 70, 24, 'Quit']" ] || fail "Quit: $(seen 'dialog["quit"]')"
ok "the page asks for the display mode with the dialog's title, credit line and three buttons in their places"

[ "$(seen 'windowed["running"] and windowed["dialogHidden"]')" = True ] || fail "Windowed: $(seen windowed)"
expect_like_render "$WORK/start.png" "$BIN/NewWorld.kzm"
ok "Windowed shows the sample map as kzm render draws it (first frame $(seen 'round(first_frame_ms)') ms after opening the page)"

expect_moved_right "$WORK/start.png" "$WORK/moved.png" "$BIN/NewWorld.kzm"
ok "holding Right moved the map $SHIFT pixels to the right"

[ "$(seen 'escaped["running"]')" = False ] || fail "Escape did not stop the loop"
[ "$(peak_difference "$WORK/escaped.png" "$WORK/stopped.png")" = 0 ] || fail "the map still moves after Escape"
ok "Escape stops the loop: Right moves nothing afterwards"

[ "$(seen 'picked["running"] and not picked["notice"]')" = True ] || fail "the picked map: $(seen picked)"
expect_like_render "$WORK/picked.png" "$WORK/mine.kzm" --image "0=$WORK/art.png"
ok "a map picked in the file input is shown as kzm render draws it"

[ "$(seen 'broken["notice"]')" = "Unable to load mapfile!" ] || fail "the broken map's notice: $(seen broken)"
[ "$(seen broken_notice_shown)" = "Unable to load mapfile!" ] || fail "the notice is not on the page"
[ "$(seen 'broken["running"]')" = False ] || fail "frames go on after a failed load"
seen '"\n".join(broken["output"])' | grep -q "It errored" || fail "the reader's line is not on the page"
ok "a broken map shows 'Unable to load mapfile!' and the reader's line on the page"

[ "$(seen 'quit["choice"] == 0 and quit["canvasHidden"] and not quit["running"] and not quit_display')" = True ] ||
  fail "Quit: $(seen quit), display made: $(seen quit_display)"
ok "Quit opens no display and draws nothing"
