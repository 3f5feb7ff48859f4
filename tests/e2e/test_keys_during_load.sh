#!/usr/bin/env bash
# Keys pressed while the map loads, and keys held across focus changes, as a
# user without a window manager meets them. The map's opening is slowed down
# (a preloaded probe), so the program reads nothing until the load is over
# and then gets the focus changes and the keys all in one batch:
# - Escape pressed during the load and held ends the loop after the first
#   frame;
# - Right pressed during the load and held scrolls; the focus leaving the
#   display stops it, and coming back with Right still held scrolls again;
# - Escape held down in another window while the display gets the focus back
#   during the load ends nothing, however long it is held; a fresh Escape does.
# Keys are typed as on a keyboard (no --window): they go to the window that
# has the focus and repeat while held.
source "$(dirname "$0")/lib.sh"

command -v xlogo >/dev/null || fail "xlogo is missing (scripts/install-deps installs x11-apps)"

# Another window to take the focus, clear of the display so that it never
# covers the display's screenshots.
xlogo -geometry 200x150+900+100 >/dev/null 2>&1 &
logo=$!
trap 'kill "$logo" 2>/dev/null || true; e2e_cleanup' EXIT
other=$(find_window 10 --class xlogo)
[ -n "$other" ] || fail "the other window did not appear"

# start_loading SECONDS: the program with a map opening SECONDS long, Windowed
# chosen; returns once the display is up and the load has begun.
start_loading() {
  start_slow_testbed "$BIN" "$1"
  wait_dialog
  click_button Windowed
  wait_display
  wait_loading
}

wait_loaded() {
  for _ in $(seq 100); do
    grep -qx loaded "$WORK/probe.log" && return 0
    sleep 0.1
  done
  fail "the map's opening did not end"
}

start_loading 2
xdotool keydown Escape
expect_still_loading "Escape went down"
expect_exit 0 "Escape pressed during the load" 10
xdotool keyup Escape
frames=$(frames_after_load)
[ "$frames" = 1 ] || fail "Escape pressed during the load ended the loop after $frames frames, not after the first"
ok "Escape pressed during the load and held ends the loop after the first frame"

start_loading 2
xdotool keydown Right
expect_still_loading "Right went down"
wait_loaded
sleep 0.3
xdotool windowfocus --sync "$other"
wait_steady_picture "$WORK/left.png"
"$BIN/kzm" render "$BIN/NewWorld.kzm" -o "$WORK/start.png" 2>/dev/null || fail "kzm render failed"
expect_moved_right "$WORK/start.png" "$WORK/left.png" "$BIN/NewWorld.kzm"
before=$SHIFT
ok "Right pressed during the load and held scrolled $SHIFT pixels, and stopped when the focus left"
xdotool windowfocus --sync "$DISPLAY_WIN"
sleep 0.3
xdotool keyup Right
wait_steady_picture "$WORK/back.png"
expect_moved_right "$WORK/start.png" "$WORK/back.png" "$BIN/NewWorld.kzm"
[ "$SHIFT" -gt "$before" ] || fail "Right still held when the focus came back did not scroll"
ok "Right still held when the focus came back scrolled again, $((SHIFT - before)) pixels"
xdotool key Escape
expect_exit 0 "Escape"

start_loading 3
xdotool windowfocus --sync "$other"
xdotool keydown Escape
sleep 0.3
xdotool windowfocus --sync "$DISPLAY_WIN"
expect_still_loading "the display had the focus back"
wait_loaded
sleep 1.5 # the keyboard repeats the held key into the display all along
running=yes
testbed_running || running=no
xdotool keyup Escape
[ "$running" = yes ] || fail "Escape held from another window ended the program"
sleep 0.3
testbed_running || fail "letting go of Escape ended the program (status $TESTBED_STATUS)"
ok "Escape held in another window while the display got the focus back ends nothing"
xdotool key Escape
expect_exit 0 "a fresh Escape"
ok "a fresh Escape ends the program with status 0"
