#!/usr/bin/env bash
# The viewer page (view.html) in headless Chromium, as a map maker uses it:
# a .kzm and its picture picked in the file input show what kzm render
# --whole draws there; two wheel steps zoom in about the pointer to what kzm
# render --whole --scale 2 draws there; dragging pans with the pointer; key 1
# and a layer's checkbox hide layers; a broken map is refused with its reason
# on the page; a map's tile animations play and Space pauses them on the
# moment kzm render --advance-animations draws; a map named in the address
# is fetched with its picture from beside it, and a missing one is reported;
# a Tiled map picked with its tileset and picture, and a Tiled world named in
# the address, show what kzm render --whole draws of their kzm import, and a
# Tiled map picked without its picture, or with a JPEG one, is refused
# naming the picture.
#
# Usage: test_view_page.sh BIN_DIR WEB_DIR (the desktop build's bin dir, for
# kzm, and build-web).
source "$(dirname "$0")/../e2e/lib.sh"

WEB=$(cd "$2" && pwd)
for file in view.html view.js view.wasm; do
  [ -f "$WEB/$file" ] || fail "$WEB holds no built viewer page ($file)"
done
command -v chromium >/dev/null || fail "chromium is missing (scripts/web-deps installs it)"

# The site: the page, with the sample world beside it in world/.
mkdir -p "$WORK/site"
ln -s "$WEB/view.html" "$WEB/view.js" "$WEB/view.wasm" "$WORK/site/"
"$BIN/kzm" sample "$WORK/site/world" >/dev/null 2>&1 || fail "kzm sample failed"
MAP=$WORK/site/world/NewWorld.kzm
# A map of the user's own: the sample map under another name with its
# tileset's colours turned round, and its picture under a name of its own;
# the same with tile animations; and a map whose header announces a version
# string of 2 GiB in a file of 7 bytes.
cp "$MAP" "$WORK/mine.kzm"
convert "$WORK/site/world/resource0.png" -negate "$WORK/art.png"
animate_sample "$MAP" "$WORK/animated.kzm"
printf 'KZM\377\377\377\177' >"$WORK/broken.kzm"

# Tiled files in the folders a map maker keeps them in: two maps, their
# tileset beside them in sets/ with its picture in art/, and a world placing
# the maps side by side.
tiled=$WORK/site/tiled
mkdir -p "$tiled/maps" "$tiled/sets" "$tiled/art"
cp "$WORK/site/world/resource0.png" "$tiled/art/ground.png"
cat >"$tiled/sets/ground.tsx" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" name="ground" tilewidth="32" tileheight="32" tilecount="64" columns="8">
 <image source="../art/ground.png" width="256" height="256"/>
</tileset>
EOF
# tiled_map COLUMNS ROWS STEP: a map whose cell (x, y) shows tile (x * STEP + y) % 64,
# under a layer of tile 8 on every third cell.
tiled_map() {
  local csv over
  csv=$(awk -v w="$1" -v h="$2" -v s="$3" 'BEGIN { for (y = 0; y < h; ++y) for (x = 0; x < w; ++x)
    printf "%s%d", (x || y) ? "," : "", (x * s + y) % 64 + 1 }')
  over=$(awk -v w="$1" -v h="$2" 'BEGIN { for (y = 0; y < h; ++y) for (x = 0; x < w; ++x)
    printf "%s%d", (x || y) ? "," : "", (x + y) % 3 ? 0 : 9 }')
  cat <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="$1" height="$2" tilewidth="32"
     tileheight="32" infinite="0">
 <tileset firstgid="1" source="../sets/ground.tsx"/>
 <layer name="ground" width="$1" height="$2"><data encoding="csv">$csv</data></layer>
 <layer name="over" width="$1" height="$2"><data encoding="csv">$over</data></layer>
</map>
EOF
}
tiled_map 30 22 5 >"$tiled/maps/town.tmx"
tiled_map 12 20 3 >"$tiled/maps/field.tmx"
printf '%s\n' '{"type": "world", "maps": [{"fileName": "maps/field.tmx", "x": 0, "y": 0},' \
  '{"fileName": "maps/town.tmx", "x": 384, "y": -64}]}' >"$tiled/w.world"
# The same picture as a JPEG under the PNG's name: the browser reads PNG alone.
mkdir -p "$WORK/jpeg"
convert "$tiled/art/ground.png" "jpeg:$WORK/jpeg/ground.png"
for source in maps/town.tmx w.world; do
  "$BIN/kzm" import "$tiled/$source" -o "$WORK/imported-${source##*/}" -q >/dev/null 2>"$WORK/import.err" ||
    { cat "$WORK/import.err" >&2; fail "kzm import $source failed"; }
done

/usr/bin/python3 "$(dirname "$0")/view_session.py" "$WORK/site" "$WORK" "$WORK/mine.kzm" "$WORK/art.png" \
  "$WORK/animated.kzm" "$WORK/broken.kzm" "$tiled/maps/town.tmx" "$tiled/sets/ground.tsx" "$tiled/art/ground.png" \
  "$WORK/jpeg/ground.png" ||
  fail "the browser session did not run"
seen() { /usr/bin/python3 -c 'import json, sys; print(eval(sys.argv[1], {}, json.load(open(sys.argv[2]))))' \
  "$1" "$WORK/observations.json"; }

# like_render PICTURE LEFT,TOP MAP [kzm render --whole options]...: the
# canvas shows the 800 x 600 pixels of kzm render --whole from (LEFT, TOP),
# within the tolerance of the page's renderer against the software one.
like_render() {
  local picture=$1 at=$2 map=$3
  shift 3
  "$BIN/kzm" render "$map" -o "$WORK/whole.png" --whole --background 000000 "$@" 2>"$WORK/render.err" ||
    { cat "$WORK/render.err" >&2; fail "kzm render --whole $* failed"; }
  convert "$WORK/whole.png" -crop "800x600+${at%,*}+${at#*,}" +repage -define png:color-type=2 "png:$WORK/expected.png"
  [ "$(identify -format %wx%h "$WORK/expected.png")" = 800x600 ] || fail "the render is smaller than the canvas"
  local peak
  peak=$(peak_difference "$picture" "$WORK/expected.png")
  if [ "$peak" -gt "$RENDER_TOLERANCE" ]; then
    mkdir -p "${TMPDIR:-/tmp}/kzm-e2e-failures"
    cp "$picture" "$WORK/expected.png" "${TMPDIR:-/tmp}/kzm-e2e-failures/" 2>/dev/null || true
    fail "$(basename "$picture") differs from kzm render --whole $* at $at by up to $peak levels"
  fi
}

[ "$(seen 'canvas_hidden and not empty["failure"]')" = True ] || fail "the empty page: $(seen empty)"
[ "$(seen 'picked["shown"] == 1 and not picked["failure"] and not picked["note"]')" = True ] ||
  fail "the picked map: $(seen picked)"
like_render "$WORK/picked.png" 0,0 "$WORK/mine.kzm" --image "0=$WORK/art.png"
[ "$(seen 'picked["title"]')" = "kzm view: New World | zoom 100%" ] || fail "title: $(seen 'picked["title"]')"
[ "$(seen 'picked["boxes"]')" = "[['0', True], ['1', True], ['2', True]]" ] ||
  fail "the layers' checkboxes: $(seen 'picked["boxes"]')"
ok "a picked map and picture show what kzm render --whole draws at the top-left, one checkbox a layer"

# Zoom 2 about (400, 300): the map point (400, 300) stays under the pointer,
# so the canvas starts at map (200, 150), pixel (400, 300) of the picture at
# scale 2.
like_render "$WORK/zoomed.png" 400,300 "$WORK/mine.kzm" --image "0=$WORK/art.png" --scale 2
ok "two wheel steps zoom in to 200% about the pointer ($(seen 'zoomed["title"]'))"

# Dragging 100 pixels left and 60 up at zoom 2 moves the view 50 and 30 map
# pixels right and down.
like_render "$WORK/dragged.png" 500,360 "$WORK/mine.kzm" --image "0=$WORK/art.png" --scale 2
ok "dragging pans the map with the pointer"

like_render "$WORK/hidden.png" 500,360 "$WORK/mine.kzm" --image "0=$WORK/art.png" --scale 2 --hide-layer 0
[ "$(seen 'hidden["boxes"]')" = "[['0', False], ['1', True], ['2', True]]" ] ||
  fail "key 1 left the checkboxes at $(seen 'hidden["boxes"]')"
like_render "$WORK/boxed.png" 500,360 "$WORK/mine.kzm" --image "0=$WORK/art.png" --scale 2 --hide-layer 0 \
  --hide-layer 1
ok "key 1 hides layer 0 and ticks its box off; unticking layer 1's box hides it too"

[ "$(seen 'broken["failure"]')" != "" ] || fail "the broken map showed no failure: $(seen broken)"
case "$(seen 'broken["failureShown"]')" in
  *"The map cannot be shown: cannot read broken.kzm: "*) ;;
  *) fail "the failure on the page reads '$(seen 'broken["failureShown"]')'" ;;
esac
seen '"\n".join(broken_output)' | grep -q "It errored" || fail "the reader's line is not on the page"
ok "a broken map is refused with its reason on the page ($(seen 'broken["failure"]'))"

case "$(seen 'playing["title"]')" in *" | playing "*" s") ;; *) fail "not playing: $(seen 'playing["title"]')" ;; esac
paused=$(seen 'paused["title"]' | sed -n 's/.* | paused at \([0-9]*\) ms$/\1/p')
[ -n "$paused" ] && [ "$paused" -gt 0 ] || fail "Space did not pause the animations: $(seen 'paused["title"]')"
like_render "$WORK/paused.png" 0,0 "$WORK/animated.kzm" --image "0=$WORK/art.png" --advance-animations "$paused"
ok "the map's animations play; Space pauses on the moment kzm render --advance-animations $paused draws"

[ "$(seen 'addressed["shown"] == 1 and not addressed["failure"]')" = True ] || fail "the address: $(seen addressed)"
like_render "$WORK/addressed.png" 0,0 "$MAP"
ok "view.html?map=world/NewWorld.kzm fetches the map and its picture from beside it"

case "$(seen 'missing["failureShown"]')" in
  *"cannot fetch world/missing.kzm: 404"*) ;;
  *) fail "the missing map's failure reads '$(seen 'missing["failureShown"]')'" ;;
esac
ok "a map in the address that is not on the server is reported ($(seen 'missing["failure"]'))"

[ "$(seen 'tiled_picked["shown"] >= 1 and not tiled_picked["failure"]')" = True ] ||
  fail "the picked Tiled map: $(seen tiled_picked)"
like_render "$WORK/tiled-picked.png" 0,0 "$WORK/imported-town.tmx/NewWorld.kzm"
[ "$(seen 'tiled_picked["boxes"]')" = "[['0', True], ['1', True]]" ] ||
  fail "the Tiled map's layers: $(seen 'tiled_picked["boxes"]')"
ok "a Tiled map picked with its tileset and picture shows what kzm render --whole draws of its import"

case "$(seen 'tiled_unpictured["failureShown"]')" in
  *"The map cannot be shown: cannot read image "*"ground.png"*"not found: "*"ground.png"*) ;;
  *) fail "the Tiled map without its picture: $(seen tiled_unpictured)" ;;
esac
case "$(seen 'tiled_jpeg["failureShown"]')" in
  *"ground.png"*"a JPEG picture, a format no decoder here reads (they read PNG)"*) ;;
  *) fail "the Tiled map with a JPEG picture reads '$(seen 'tiled_jpeg["failureShown"]')'" ;;
esac
ok "a Tiled map picked without its picture, or with a JPEG one, is refused, naming the picture"

[ "$(seen 'tiled_addressed["shown"] == 1 and not tiled_addressed["failure"]')" = True ] ||
  fail "the Tiled world in the address: $(seen tiled_addressed)"
like_render "$WORK/tiled-addressed.png" 0,0 "$WORK/imported-w.world/NewWorld.kzm"
ok "view.html?map=tiled/w.world fetches the world, its maps, their tileset and its picture, and shows the import"
