#!/usr/bin/env bash
# The notice "Unable to load mapfile!" under a window manager: a modal box
# owned by the display window, with its information icon, asking for a frame
# that moves and closes only, and kept above other windows: another window
# activated over it does not cover it. Return dismisses it, and the program
# ends with status 0. The manager is openbox.
source "$(dirname "$0")/lib.sh"

command -v xlogo >/dev/null || fail "xlogo is missing (scripts/install-deps installs x11-apps)"
start_openbox

start_without_map
notice=$NOTICE_WIN

expect_move_and_close_only "$notice" "the notice"
state=$(xprop -id "$notice" _NET_WM_STATE 2>/dev/null)
for wanted in _NET_WM_STATE_ABOVE _NET_WM_STATE_MODAL; do
  grep -q "$wanted" <<<"$state" || fail "the notice's state lacks $wanted: $state"
done
owner=$(xprop -id "$notice" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*# *//p')
[ "$((owner))" = "$((DISPLAY_WIN))" ] || fail "the notice is owned by '$owner', not by the display $DISPLAY_WIN"
ok "the notice is a modal box of the display, kept above, moving and closing only"

# The information icon: a disc of blue in the box's top-left corner.
screenshot "$notice" "$WORK/notice.png"
blue=$(convert "$WORK/notice.png" -crop 60x60+0+0 +repage -fx 'b > 0.6 && r < 0.4 ? 1 : 0' -format '%[fx:mean*3600]' info:)
[ "${blue%.*}" -gt 400 ] || fail "no information icon in the notice's corner (${blue%.*} blue pixels)"
ok "the notice shows its information icon"

# Another window activated right over it does not cover it.
read -r x y w h < <(xwininfo -id "$notice" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
  /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
xlogo -geometry "$((w + 100))x$((h + 100))+$((x - 50))+$((y - 50))" >/dev/null 2>&1 &
logo=$!
other=$(find_window 10 --class xlogo)
[ -n "$other" ] || fail "the other window did not appear"
xdotool windowactivate --sync "$other" 2>/dev/null || true
sleep 0.5
import -window root -crop "${w}x${h}+${x}+${y}" -define png:color-type=2 "png:$WORK/over.png" 2>/dev/null ||
  fail "cannot take a screenshot of the screen"
# The icon and the text, above the button (which loses its focus ring when
# the box loses the focus), show as they did.
for picture in notice over; do
  convert "$WORK/$picture.png" +repage -crop "${w}x$((h - 40))+0+0" +repage "$WORK/$picture-top.png"
done
[ "$(peak_difference "$WORK/notice-top.png" "$WORK/over-top.png")" -le 2 ] ||
  fail "the window activated over the notice covers it"
ok "a window activated over the notice leaves it on top"
kill "$logo" 2>/dev/null || true

xdotool key --window "$notice" Return 2>/dev/null || true
expect_exit 0 "dismissing the notice"
ok "Return dismisses the notice and the program ends with status 0"
