#!/usr/bin/env bash
# A game's window as the game kit opens it (tests/e2e/game-window-probe.cpp):
# it shows at (32, 32) with the game's title, UTF-8 and all, and what the
# game drew; keys and clicks reach the game, Escape does not close the
# window, and its close box is reported to the game, which then ends with
# status 0.
source "$(dirname "$0")/lib.sh"

PROBE=${KZM_GAME_WINDOW_PROBE:-$BIN/../tests/kzm-game-window-probe}
[ -x "$PROBE" ] || fail "the game window probe is not built ($PROBE)"
TITLE="Town – Grüße"
GAME_WIN=""

: >"$WORK/testbed.out"
: >"$WORK/testbed.err"
setsid "$PROBE" "$TITLE" >"$WORK/testbed.out" 2>"$WORK/testbed.err" </dev/null &
TESTBED_PID=$!

# wait_line LINE: waits (up to 10 s) for the game to print LINE.
wait_line() {
  for _ in $(seq 100); do
    grep -qxF "$1" "$WORK/testbed.out" && return 0
    if ! testbed_running; then
      # It may have printed the line and ended between the two looks.
      grep -qxF "$1" "$WORK/testbed.out" && return 0
      fail "the game ended (status $TESTBED_STATUS) before printing \"$1\""
    fi
    sleep 0.1
  done
  fail "the game did not print \"$1\""
}

# The colour of one pixel of a screenshot, as "R G B".
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 rgb:- | od -An -tu1 | xargs
}

wait_line "open 320x200"
GAME_WIN=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$TITLE\"" | awk '{print $1}' | head -n1)
[ -n "$GAME_WIN" ] || fail "no window titled \"$TITLE\""
[ "$(window_geometry "$GAME_WIN")" = "320x200+32+32" ] ||
  fail "the window is at $(window_geometry "$GAME_WIN"), not 320x200+32+32"
xprop -id "$GAME_WIN" _NET_WM_NAME | grep -qF "= \"$TITLE\"" || fail "the window's UTF-8 title is not \"$TITLE\""
ok "the window opens at (32, 32), titled \"$TITLE\""

screenshot "$GAME_WIN" "$WORK/shot.png"
[ "$(pixel "$WORK/shot.png" 160 100)" = "0 255 0" ] || fail "the middle is $(pixel "$WORK/shot.png" 160 100), not green"
[ "$(pixel "$WORK/shot.png" 0 0)" = "255 0 0" ] || fail "the corner is $(pixel "$WORK/shot.png" 0 0), not red"
[ "$(pixel "$WORK/shot.png" 319 199)" = "255 0 0" ] || fail "the far corner is not red"
ok "it shows the filled rectangle and its outline"

xdotool key --window "$GAME_WIN" Escape
wait_line "Escape"
xdotool mousemove --window "$GAME_WIN" 100 50 click 1
wait_line "click 100,50"
testbed_running || fail "the game ended after Escape (status $TESTBED_STATUS)"
ok "Escape and a click reach the game, and Escape does not close the window"

request_close "$GAME_WIN"
wait_line "close requested"
expect_exit 0 "the close box"
ok "the close box is reported to the game"
