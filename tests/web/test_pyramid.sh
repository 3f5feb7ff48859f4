#!/usr/bin/env bash
# The tile pyramid's page in headless Chromium, served as a user would serve
# the folder, by a plain static server on a free local port: the sample
# world's pyramid opens whole at zoom 1 with its tiles loaded from the
# server, the page shows their pixels as they are, and a click on zoom-in
# fetches the tiles of zoom 2.
#
# Usage: test_pyramid.sh BIN_DIR (the desktop build's bin dir, for kzm).
# Needs Debian's libjs-leaflet (scripts/install-deps), chromium and
# python3-websocket (scripts/web-deps), and ImageMagick's compare.
set -euo pipefail

BIN=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kzm-pyramid.XXXXXX")
SERVER=""
cleanup() {
  if [ -n "$SERVER" ]; then
    kill "$SERVER" 2>/dev/null || true
    wait "$SERVER" 2>/dev/null || true  # the status of a server ended by kill
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL [test_pyramid]: $*" >&2
  [ -s "$WORK/server.log" ] && { echo "--- server.log:" >&2; tail -20 "$WORK/server.log" >&2; }
  exit 1
}
ok() { echo "ok: $*"; }
for tool in chromium compare convert /usr/bin/python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps and scripts/web-deps install it)"
done

# The sample world, 2048 pixels a side: zooms 0 to 3.
"$BIN/kzm" sample "$WORK/world" >/dev/null
"$BIN/kzm" render "$WORK/world/NewWorld.kzm" --whole --tiles "$WORK/tiles" -q >/dev/null 2>"$WORK/render.err" ||
  fail "kzm render --tiles: $(cat "$WORK/render.err")"

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$WORK/tiles" 2>"$WORK/server.log" >/dev/null &
SERVER=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

/usr/bin/python3 "$HERE/pyramid_session.py" "http://127.0.0.1:$port/index.html" "$WORK" ||
  fail "the browser session did not run"
seen() { /usr/bin/python3 -c 'import json, sys; print(eval(sys.argv[1], {}, json.load(open(sys.argv[2]))))' \
  "$1" "$WORK/observations.json"; }
requested() { grep -c "\"GET /$1/[0-9]*/[0-9]*\.png HTTP/1\.[01]\" 200" "$WORK/server.log" || true; }

# 2048 pixels fit the page's 1000 x 800 at zoom 1 (512 pixels), as four tiles.
[ "$(seen 'start["zoom"]')" = 1 ] || fail "the page opened at zoom $(seen 'start["zoom"]')"
[ "$(seen 'sorted(t["path"] for t in start["tiles"])')" = "['/1/0/0.png', '/1/0/1.png', '/1/1/0.png', '/1/1/1.png']" ] ||
  fail "tiles at the start: $(seen 'start["tiles"]')"
[ "$(seen 'all(t["width"] == 256 and t["shown"] == 256 for t in start["tiles"])')" = True ] ||
  fail "tiles not loaded whole: $(seen 'start["tiles"]')"
[ "$(requested 1)" -ge 4 ] || fail "the server sent $(requested 1) tiles of zoom 1"
ok "the page opens the whole map at zoom 1, its four tiles loaded from the server"

# The map's centre sits at the page's centre: from there the page shows
# tile 1/1/1 pixel for pixel.
convert "$WORK/start.png" -crop 200x200+500+400 +repage "$WORK/shown.png"
convert "$WORK/tiles/1/1/1.png" -background "#24282c" -flatten -crop 200x200+0+0 +repage "$WORK/tile.png"
differing=$(compare -metric AE "$WORK/shown.png" "$WORK/tile.png" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "the page differs from tile 1/1/1 in $differing pixels"
ok "the page shows the tiles' pixels as they are"

[ "$(seen 'zoomed["zoom"]')" = 2 ] || fail "after zoom-in the map is at zoom $(seen 'zoomed["zoom"]')"
[ "$(requested 2)" -ge 4 ] || fail "zooming in fetched $(requested 2) tiles of zoom 2"
[ "$(seen 'all(t["path"].startswith("/2/") and t["width"] == 256 for t in zoomed["tiles"])')" = True ] ||
  fail "tiles after the zoom: $(seen 'zoomed["tiles"]')"
ok "zooming in fetches and shows the tiles of zoom 2 ($(requested 2) of them)"
