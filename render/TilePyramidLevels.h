// The levels of a tile pyramid above its deepest: each tile the 2 x 2 area
// average of the four below it, made as the tiles below come in, so that no
// level is ever held whole.
//
// A pyramid of deepest zoom Z has 2^Z x 2^Z places for tiles of 256 x 256
// pixels at zoom Z (a map at scale 1, its origin at the top-left of tile
// (0, 0)); each zoom above halves the side, up to zoom 0, one tile for the
// whole. Tile (X, Y) of zoom z - 1 is made of tiles (2X, 2Y) to
// (2X + 1, 2Y + 1) of zoom z.
//
// The average: each pixel above is the mean of the 2 x 2 pixels below it
// weighted by their alpha, so that a transparent pixel adds no colour (a
// map's edge keeps its colours as it shrinks), each channel rounded to the
// nearest, halves up, in integers:
//   A = a0 + a1 + a2 + a3,  alpha = (A + 2) / 4,
//   colour = (2 (c0 a0 + c1 a1 + c2 a2 + c3 a3) + A) / (2 A).
// Where all four are opaque that is the plain mean (c0 + c1 + c2 + c3 + 2) / 4.
// A pixel whose alpha rounds to 0 is (0, 0, 0, 0), and a tile missing below
// counts as all such pixels.
//
// Tiles that are wholly transparent are never handed on: not those given
// (dropped as if absent), nor those above that average to nothing.
//
// Memory: each zoom above the deepest keeps only the tiles of the rows that
// tiles still to come may feed, 256 KiB each.
//
// Error policy: nothing is checked but the tile's place (one outside the
// pyramid is ignored); memory running out throws. A sink that refuses a tile
// stops the pyramid: that call and every later one return false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace kzm {

// A tile's side, in pixels.
inline constexpr int kPyramidTileSide = 256;
// A tile's RGBA bytes, top row first.
inline constexpr std::size_t kPyramidTileBytes = std::size_t{kPyramidTileSide} * kPyramidTileSide * 4;

struct PyramidTile {
    int Zoom = 0;
    std::int64_t X = 0;
    std::int64_t Y = 0;
    std::vector<std::uint8_t> Rgba;  // kPyramidTileBytes
};

// Takes a finished tile, never a wholly transparent one; false refuses it.
using PyramidTileSink = std::function<bool(PyramidTile tile)>;

// The deepest zoom whose tiles at scale 1 cover width x height pixels: the
// smallest Z with 256 x 2^Z at least both (0 for a picture of one tile or
// none).
int DeepestZoom(std::int64_t width, std::int64_t height);

// No pixel of the tile has any alpha.
bool IsTransparent(std::span<const std::uint8_t> rgba);

class PyramidLevels {
public:
    // Hands every finished tile to sink, the deepest as they are added and
    // each above once the rows below it are finished.
    PyramidLevels(int deepestZoom, PyramidTileSink sink);

    // A tile of the deepest zoom (kPyramidTileBytes of RGBA), at most once
    // for each place, in rows not yet finished.
    bool Add(std::int64_t x, std::int64_t y, std::vector<std::uint8_t> rgba);
    // No tile of the deepest zoom comes any more with Y below row: the tiles
    // above that those rows make are finished and handed on, row by row.
    bool FinishRowsAbove(std::int64_t row);
    // Every tile has come: the rest are finished, up to zoom 0.
    bool Finish();

private:
    // A finished tile of zoom: handed on, and averaged into the one above.
    bool Emit(int zoom, std::int64_t x, std::int64_t y, std::vector<std::uint8_t> rgba);
    bool FinishRows(int zoom, std::int64_t row);

    int Deepest;
    PyramidTileSink Sink;
    bool Refused = false;
    // Per zoom below the deepest, the tiles begun and not yet finished,
    // keyed by row then column so that they finish in reading order.
    std::vector<std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::uint8_t>>> Begun;
};

}  // namespace kzm
