#!/usr/bin/env bash
# kzm view, as a map maker uses it: the window opens on the map's top-left
# corner at zoom 1, showing what `kzm render --whole` draws there; - zooms
# out; a layer key hides that layer; a map changed on disk is shown again
# within a second, a broken one is refused while the last good one stays;
# Escape ends with status 0, and a map that cannot be read ends with 1
# before any window opens. A map's tile animations play: Space pauses them
# on the moment `kzm render --whole --advance-animations` draws, and . steps
# to the next change.
source "$(dirname "$0")/lib.sh"

MAP_DIR="$WORK/world"
"$BIN/kzm" sample "$MAP_DIR" >/dev/null 2>&1 || fail "kzm sample failed"
MAP="$MAP_DIR/NewWorld.kzm"
VIEW_WIN=""

# start_view ARGS...: kzm view in a process group of its own (the library's
# cleanup ends it), its output in $WORK/testbed.out and .err.
start_view() {
  : >"$WORK/testbed.out"
  : >"$WORK/testbed.err"
  setsid "$BIN/kzm" view "$@" >"$WORK/testbed.out" 2>"$WORK/testbed.err" </dev/null &
  TESTBED_PID=$!
  TESTBED_STATUS=""
}

view_title() {
  xwininfo -root -tree 2>/dev/null | awk -v id="$VIEW_WIN" '$1 == id' | sed -n 's/^[^"]*"\(.*\)": (.*/\1/p'
}

# Waits (up to 15 s) for the 800 x 600 viewer window at (32, 32).
wait_view() {
  local id
  for _ in $(seq 150); do
    for id in $(xwininfo -root -tree 2>/dev/null | awk '/"kzm view: / {print $1}'); do
      if [ "$(window_geometry "$id")" = "800x600+32+32" ]; then
        VIEW_WIN=$id
        return 0
      fi
    done
    testbed_running || fail "kzm view ended before its window appeared (status $TESTBED_STATUS)"
    sleep 0.1
  done
  fail "no 800x600 kzm view window at (32, 32) appeared"
}

# whole_crop FILE [kzm render options]...: the whole-map render on black,
# cut to the window's 800 x 600 (from CROP_AT, LEFT+TOP, 0+0 unless set).
whole_crop() {
  local file=$1
  shift
  "$BIN/kzm" render "$MAP" -o "$WORK/whole.png" --whole --background 000000 "$@" 2>"$WORK/render.err" ||
    { cat "$WORK/render.err" >&2; fail "kzm render --whole $* failed"; }
  convert "$WORK/whole.png" -crop "800x600+${CROP_AT:-0+0}" +repage -define png:color-type=2 "png:$file"
}

# shows_like PICTURE: the window's picture matches PICTURE within the
# tolerance of the window's renderer against the software one.
shows_like() {
  screenshot "$VIEW_WIN" "$WORK/shot.png"
  [ "$(peak_difference "$WORK/shot.png" "$1")" -le "$RENDER_TOLERANCE" ]
}

# A map that cannot be read: status 1, no window.
start_view "$WORK/missing.kzm"
expect_exit 1 "kzm view of a missing map"
grep -q "kzm view: cannot read" "$WORK/testbed.err" || fail "no reason given for the missing map"
[ -z "$(xwininfo -root -tree 2>/dev/null | awk '/"kzm view: /')" ] || fail "a window opened for a missing map"
ok "a map that cannot be read ends with 1 before any window"

start_view "$MAP"
wait_view
wait_steady_picture_of() { DISPLAY_WIN=$VIEW_WIN wait_steady_picture "$1"; }
wait_steady_picture_of "$WORK/start.png"
whole_crop "$WORK/expected-start.png"
peak=$(peak_difference "$WORK/start.png" "$WORK/expected-start.png")
[ "$peak" -le "$RENDER_TOLERANCE" ] || fail "the start picture differs from the whole render by $peak levels"
case "$(view_title)" in
  "kzm view: New World | zoom 100% | "*" fps") ;;
  *) fail "unexpected title '$(view_title)'" ;;
esac
ok "the start picture is the whole-map render cropped to the window ($(view_title))"

xdotool key --window "$VIEW_WIN" minus
sleep 0.5
screenshot "$VIEW_WIN" "$WORK/zoomed.png"
[ "$(peak_difference "$WORK/zoomed.png" "$WORK/start.png")" -gt 50 ] || fail "zooming out changed nothing"
case "$(view_title)" in *"zoom 70.7%"*) ;; *) fail "the title does not show the zoom: '$(view_title)'" ;; esac
ok "- zooms out ($(view_title))"

xdotool key --window "$VIEW_WIN" Home
sleep 0.3
xdotool key --window "$VIEW_WIN" 2
sleep 0.5
whole_crop "$WORK/expected-hidden.png" --hide-layer 1
shows_like "$WORK/expected-hidden.png" || fail "key 2 did not hide layer 1 (back at the start view)"
case "$(view_title)" in *"hidden layers 1 "*) ;; *) fail "the title does not name the hidden layer: '$(view_title)'" ;; esac
xdotool key --window "$VIEW_WIN" 2
sleep 0.3
shows_like "$WORK/expected-start.png" || fail "key 2 again did not show layer 1 again"
ok "Home returns to the start; 2 hides and shows layer 1"

# Dragging pans: the picture follows the pointer, 100 pixels to the right.
xdotool mousemove --window "$VIEW_WIN" 300 300 mousedown 1
sleep 0.2
for x in 325 350 375 400; do
  xdotool mousemove --window "$VIEW_WIN" "$x" 300
  sleep 0.1
done
xdotool mouseup 1
sleep 0.4
screenshot "$VIEW_WIN" "$WORK/dragged.png"
shift=$(horizontal_shift "$WORK/start.png" "$WORK/dragged.png")
[ "$shift" = 100 ] || fail "dragging 100 pixels to the right moved the picture by '${shift:-no shift}'"
ok "dragging pans the map with the pointer"

# The wheel zooms (one step out), F fits the 2,048-pixel map into 800 x 600.
# Home first, in a frame of its own: in the same frame it would undo the zoom.
xdotool key --window "$VIEW_WIN" Home
sleep 0.3
xdotool click --window "$VIEW_WIN" 5
sleep 0.4
case "$(view_title)" in *"zoom 70.7%"*) ;; *) fail "the wheel did not zoom out: '$(view_title)'" ;; esac
xdotool key --window "$VIEW_WIN" f
sleep 0.4
case "$(view_title)" in *"zoom 29.3%"*) ;; *) fail "F did not fit the map: '$(view_title)'" ;; esac
xdotool key --window "$VIEW_WIN" Home
sleep 0.3
shows_like "$WORK/expected-start.png" || fail "Home did not return to the start view"
ok "the wheel zooms, F fits the map, Home returns"

# Two steps in about (400, 300) make exactly 200%, the map point (400, 300)
# staying under the pointer: the whole-map picture at scale 2 from (400, 300),
# every tile edge in place.
xdotool mousemove --window "$VIEW_WIN" 400 300
sleep 0.2
xdotool click --window "$VIEW_WIN" 4
sleep 0.2
xdotool click --window "$VIEW_WIN" 4
sleep 0.4
case "$(view_title)" in *"zoom 200%"*) ;; *) fail "two wheel steps in did not make 200%: '$(view_title)'" ;; esac
CROP_AT=400+300 whole_crop "$WORK/expected-zoomed.png" --scale 2
shows_like "$WORK/expected-zoomed.png" || fail "at 200% about (400, 300) the window is not kzm render --scale 2 there"
xdotool key --window "$VIEW_WIN" Home
sleep 0.3
ok "two wheel steps in about the pointer show kzm render --whole --scale 2 from there"

# LayerCount sits after the header (12 bytes), the name's length and the
# name, columns, rows and the tile size: set it to 1 on disk.
/usr/bin/python3 - "$MAP" <<'PY'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
name = struct.unpack_from("<i", data, 12)[0]
struct.pack_into("<i", data, 32 + name, 1)
open(path, "wb").write(data)
PY
whole_crop "$WORK/expected-edited.png"
start=$(date +%s%N)
until shows_like "$WORK/expected-edited.png"; do
  [ $(($(date +%s%N) - start)) -lt 3000000000 ] || fail "the map changed on disk was not shown again within 3 s"
done
elapsed=$((($(date +%s%N) - start) / 1000000))
ok "a map changed on disk is shown again (seen after $elapsed ms)"

cp "$MAP" "$WORK/good.kzm"
head -c 30 "$WORK/good.kzm" >"$MAP"
for _ in $(seq 30); do
  grep -q "kzm view: reload failed" "$WORK/testbed.err" && break
  sleep 0.1
done
grep -q "kzm view: reload failed" "$WORK/testbed.err" || fail "a broken map on disk was not reported"
case "$(view_title)" in *"reload failed"*) ;; *) fail "the title does not say the reload failed: '$(view_title)'" ;; esac
shows_like "$WORK/expected-edited.png" || fail "a failed reload did not keep the last good map on screen"
ok "a broken map on disk is refused, the last good one stays"

press_last "$VIEW_WIN" Escape
expect_exit 0 "Escape"
ok "Escape ends with status 0"

cp "$WORK/good.kzm" "$MAP"
start_view "$MAP"
wait_view
request_close "$VIEW_WIN"
expect_exit 0 "the close box"
ok "the window's close box ends with status 0"

# With no window system there is nothing to look at: it says so and ends.
status=0
said=$(env -u DISPLAY -u SDL_VIDEODRIVER "$BIN/kzm" view "$MAP" 2>&1 >/dev/null) || status=$?
said=$(tail -n 1 <<<"$said")
[ "$status" = 1 ] || fail "kzm view without a display ended with status $status, not 1 ($said)"
[[ "$said" == "kzm view: cannot open a window: "*"DISPLAY is not set"* ]] ||
  fail "kzm view without a display said '$said'"
ok "without a display it says so and ends with status 1"

# The sample world with tile animations (animate_sample).
ANIM_DIR="$WORK/animated"
mkdir -p "$ANIM_DIR"
cp "$MAP_DIR/resource0.png" "$ANIM_DIR/"
animate_sample "$WORK/good.kzm" "$ANIM_DIR/NewWorld.kzm"
MAP="$ANIM_DIR/NewWorld.kzm"
paused_at() { view_title | sed -n 's/.* | paused at \([0-9]*\) ms | .*/\1/p'; }

start_view "$MAP"
wait_view
sleep 0.5
case "$(view_title)" in *" | playing "*" s | "*) ;; *) fail "the title does not say the animations play: '$(view_title)'" ;; esac
# Every frame shows for 100 ms: screenshots a twentieth of a second apart,
# for up to two seconds, must see one change.
screenshot "$VIEW_WIN" "$WORK/playing-1.png"
moved=false
for shot in $(seq 2 40); do
  sleep 0.05
  screenshot "$VIEW_WIN" "$WORK/playing-$shot.png"
  if [ "$(compare -metric AE "$WORK/playing-1.png" "$WORK/playing-$shot.png" null: 2>&1)" != 0 ]; then
    moved=true
    break
  fi
done
$moved || fail "the animated map did not change on screen over time"
ok "the map's animations play ($(view_title))"

xdotool key --window "$VIEW_WIN" space
sleep 0.4
paused=$(paused_at)
[ -n "$paused" ] || fail "Space did not pause the animations: '$(view_title)'"
screenshot "$VIEW_WIN" "$WORK/paused-1.png"
sleep 0.5
screenshot "$VIEW_WIN" "$WORK/paused-2.png"
[ "$(compare -metric AE "$WORK/paused-1.png" "$WORK/paused-2.png" null: 2>&1)" = 0 ] ||
  fail "the picture changed while the animations were paused"
whole_crop "$WORK/expected-paused.png" --advance-animations "$paused"
shows_like "$WORK/expected-paused.png" || fail "paused at $paused ms, the window is not kzm render's picture of it"
ok "Space pauses on the moment kzm render --advance-animations $paused draws"

# The next change after t: the millisecond after the 100 ms boundary that
# ends the frame shown at t.
xdotool key --window "$VIEW_WIN" period
sleep 0.4
stepped=$(paused_at)
expected=$(((paused < 100 ? 100 : (paused + 99) / 100 * 100) + 1))
[ "$stepped" = "$expected" ] || fail ". stepped from $paused ms to '${stepped}' ms, expected $expected"
whole_crop "$WORK/expected-stepped.png" --advance-animations "$stepped"
shows_like "$WORK/expected-stepped.png" || fail "stepped to $stepped ms, the window is not kzm render's picture of it"
xdotool key --window "$VIEW_WIN" space
sleep 0.3
case "$(view_title)" in *" | playing "*) ;; *) fail "Space did not play the animations again: '$(view_title)'" ;; esac
ok ". steps to the next change ($paused ms to $stepped ms); Space plays again"

press_last "$VIEW_WIN" Escape
expect_exit 0 "Escape"
