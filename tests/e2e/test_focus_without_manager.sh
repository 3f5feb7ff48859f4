#!/usr/bin/env bash
# The keyboard in the dialog and in the notice with no window manager to give
# the focus: each takes the keyboard focus when it appears and gives it back
# when it closes. The keys are typed as on a keyboard (no --window), so they
# go where the focus is:
# - the focus on no window: Escape in the dialog quits, and the focus is on no
#   window again afterwards;
# - the focus on another window: the same, and the focus is back on it;
# - the focus on no window: the notice "Unable to load mapfile!" (over the
#   display, which takes the focus itself) is dismissed with Return.
source "$(dirname "$0")/lib.sh"

command -v xlogo >/dev/null || fail "xlogo is missing (scripts/install-deps installs x11-apps)"

# set_focus none|WINDOW: puts the keyboard focus on no window, or on WINDOW.
set_focus() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
from Xlib import X, display
d = display.Display()
target = X.NONE if sys.argv[1] == "none" else d.create_resource_object("window", int(sys.argv[1], 0))
d.set_input_focus(target, X.RevertToNone, X.CurrentTime)
d.sync()
PY
}

# The window with the keyboard focus, in decimal, or "none".
focus_now() {
  /usr/bin/python3 - <<'PY'
from Xlib import X, display
focus = display.Display().get_input_focus().focus
print("none" if focus == X.NONE else "pointer-root" if focus == X.PointerRoot else focus.id)
PY
}

# expect_focus_on WINDOW WHAT: waits (up to 5 s) for the focus to be on
# WINDOW; fails naming WHAT otherwise.
expect_focus_on() {
  for _ in $(seq 50); do
    [ "$(focus_now)" = "$(($1))" ] && return 0
    sleep 0.1
  done
  fail "$2 did not take the focus (it is on $(focus_now))"
}

copy_program "$WORK/alone"

xlogo -geometry 200x150+900+100 >/dev/null 2>&1 &
logo=$!
trap 'kill "$logo" 2>/dev/null || true; e2e_cleanup' EXIT
other=$(find_window 10 --class xlogo)
[ -n "$other" ] || fail "the other window did not appear"

for before in none "$other"; do
  where=$([ "$before" = none ] && echo "on no window" || echo "on another window")
  set_focus "$before"
  start_testbed "$WORK/alone"
  wait_dialog
  expect_focus_on "$DIALOG" "with the focus $where, the dialog"
  xdotool key Escape
  expect_exit 0 "Escape in the dialog" 5
  [ "$(focus_now)" = "$before" ] || fail "the dialog did not give the focus back $where (it is on $(focus_now))"
  ok "with the focus $where, the dialog takes it, Escape quits, and the focus goes back"
done

set_focus none
start_without_map
expect_focus_on "$NOTICE_WIN" "the notice"
xdotool key Return
expect_exit 0 "Return in the notice" 5
ok "the notice takes the focus from the display and Return dismisses it"
