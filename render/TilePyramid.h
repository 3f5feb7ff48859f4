// A whole map as a tile pyramid, for a zoomable view of a map larger than any
// one picture: the map's grid drawn at scale 1 as tiles of 256 x 256 pixels,
// exactly the pixels a whole-map picture of the grid has, and the zooms
// above made from them (render/TilePyramidLevels.h), up to zoom 0.
//
// The grid is drawn piece by piece on one offscreen display: each piece is a
// whole-map picture of its rectangle, whole tiles wide and high, that culls
// the tiles against the whole grid, so that the pieces join as one picture
// would. A band of pieces side by side is drawn from one walk of the map's
// tiles, which keeps those that reach into the band (up to a bound; past it
// each piece walks them again), so that a map streamed from its file is
// read about once a band. Bands and pieces where no tile is drawn are
// skipped, unless a background fills them; tiles past the grid's right and
// bottom edges are transparent there.
//
// Memory: one piece's display (the band budget of a whole-map picture), the
// tiles kept for a band, a row or two of tiles per zoom, and a few tiles
// waiting for the sink; never a picture of the whole.
//
// Error policy: as the whole-map picture's. Planning reports what cannot be
// drawn (an incomplete level, an empty grid, a grid past 32-bit positions,
// tiles that cannot be walked) by Problem(); Draw reports NoDisplay,
// TilesUnreadable, or TileRefused when the sink refuses a tile.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "render/TilePyramidLevels.h"
#include "render/WholeMapPicture.h"

namespace kzm {

class OffscreenDisplay;

class TilePyramid {
public:
    // Plans the pyramid of the level's grid, walking its tiles once (the
    // level's list, or with tiles given those that walk hands on, as for a
    // whole-map picture) to find the bands where any is drawn. Of the
    // options, the layers, smoothing, background and band budget are used;
    // a pyramid is of the grid at scale 1, so scale, size, fit, region and
    // within are not. The level must outlive the pyramid.
    TilePyramid(TRKLevel& level, const WholeMapOptions& options, TileWalk tiles = {});

    // What planning found that cannot be drawn; none when it can.
    const PictureProblem& Problem() const { return Planned; }
    // The grid, in map pixels: the deepest zoom's pixels from its origin.
    std::int64_t Width() const { return Grid.Right; }
    std::int64_t Height() const { return Grid.Bottom; }
    int DeepestZoom() const { return Deepest; }

    // Draws every zoom and hands each tile that is not wholly transparent to
    // sink, on threads of its own besides the caller's (the sink may be
    // called from several at once, and one that throws refuses its tile),
    // the deepest zoom's in rows top first and each above once made. Opens
    // (and at the end closes) an offscreen display, as a whole-map picture
    // does. Progress counts the deepest zoom's rows of pixels done. Returns
    // planning's problem, or what went wrong: NoDisplay, TilesUnreadable,
    // TileRefused; none when every tile was taken.
    [[nodiscard]] PictureProblem Draw(const PyramidTileSink& sink, const PictureProgress& progress = {}) const;

private:
    struct BandTiles;
    bool ForEachTile(const TileVisit& visit) const;
    void Plan();
    void ChoosePieces();
    bool FindDrawnBands();
    // The pixels of the grid a tile's drawn quad may touch, in whole
    // pixels; none when it touches none.
    std::optional<MapQuad> Reach(const TRKTile& tile, const TilesetIndex& tilesets) const;
    BandTiles WalkBand(std::int64_t band) const;
    PictureProblem DrawPiece(OffscreenDisplay& display, std::int64_t band, std::int64_t column, const BandTiles& tiles,
                             PyramidLevels& levels) const;

    TRKLevel& Level;
    WholeMapOptions Options;
    TileWalk Tiles;
    PictureProblem Planned;
    MapRegion Grid;
    int Deepest = 0;
    // The walk's layers, order and count, which spare each piece's plan a
    // walk of its own.
    TileSurvey Survey;
    // Tiles across and down the deepest zoom, and the pieces' grid: whole
    // tiles wide and high, as many as fit the band budget.
    std::int64_t TilesAcross = 0;
    std::int64_t TilesDown = 0;
    std::int64_t PieceColumns = 0;  // pieces side by side in a band
    std::int64_t PieceTiles = 0;    // tiles across a piece
    std::int64_t PieceRows = 0;     // tiles down a piece, and so a band
    std::int64_t Bands = 0;
    // Bands where a tile is drawn (all of them over a background).
    std::vector<bool> DrawnBands;
    // The tallest frame of the tilesets' images, in pixels.
    double TallestFrame = 0;
};

}  // namespace kzm
