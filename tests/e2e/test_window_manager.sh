#!/usr/bin/env bash
# The windows under a window manager, as a user on a desktop sees them: the
# dialog and the display ask for a frame that moves and closes but neither
# maximises nor resizes; the display's client area is 800 x 600 at (32, 32),
# the frame around it; and Escape held down in another window while the
# display regains the focus does not end the program, since a key held from
# before the change is no new press. The manager is openbox.
#
# Openbox offers minimising for every ordinary window whatever its Motif
# hints ask, so that one is not checked here: the hints are.
source "$(dirname "$0")/lib.sh"

command -v xlogo >/dev/null || fail "xlogo is missing (scripts/install-deps installs x11-apps)"
start_openbox

start_testbed "$BIN"
wait_dialog
expect_move_and_close_only "$DIALOG" "the dialog"
ok "the dialog offers moving and closing, no maximising or resizing"

click_button Windowed
wait_display
expect_move_and_close_only "$DISPLAY_WIN" "the display window"
extents=$(xprop -id "$DISPLAY_WIN" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
[ -n "$extents" ] && [ "$extents" != 0,0,0,0 ] || fail "openbox put no frame around the display (extents '$extents')"
ok "the display's client area is 800x600 at (32, 32) inside a frame ($extents), moving and closing only"
wait_steady_picture "$WORK/start.png"

# Another window takes the focus; Escape goes down there and stays down
# while the display is activated again.
xlogo -geometry 300x200+400+300 >/dev/null 2>&1 &
logo=$!
other=$(find_window 10 --class xlogo)
[ -n "$other" ] || fail "the other window did not appear"
xdotool windowactivate --sync "$other" 2>/dev/null || true
xdotool keydown Escape
sleep 0.3
xdotool windowactivate --sync "$DISPLAY_WIN" 2>/dev/null || true
sleep 1.5  # the keyboard repeats the held key into the display all along
running=yes
testbed_running || running=no
xdotool keyup Escape
[ "$running" = yes ] || fail "Escape held from another window ended the program when the display got the focus"
sleep 0.3
testbed_running || fail "letting go of Escape ended the program (status $TESTBED_STATUS)"
ok "Escape held while the display regains the focus does not end the program"
kill "$logo" 2>/dev/null || true

xdotool key --window "$DISPLAY_WIN" Escape 2>/dev/null || true
expect_exit 0 "Escape"
ok "a fresh Escape ends the program with status 0"
