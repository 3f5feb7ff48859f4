// Which tiles cover a place on the map, layer by layer: what a game asks
// each frame ("is there a wall in this cell?", "what does the player stand
// on?") without walking every tile of the level.
//
// A tile covers the pixels where it shows: from its X and Y, its tileset's
// frame size times its scale (reaching left of, or above, its position when
// the scale mirrors it). A tile whose tileset the level does not hold, or
// whose scale is 0, shows nowhere and covers nothing, as the engine draws
// it; so does a tile of no layer (-1). Cells are the grid's: cell (column, row) covers the pixels from
// (column x TileWidth, row x TileHeight) on, one tile size each way, and
// tiles outside the grid are found too.
//
// The index is made from the level as it is; a game that adds or moves
// tiles afterwards makes a new one. It keeps the tiles (shared with the
// level), so its answers stay valid while it lives.
//
//   MapTiles tiles(*map.Level);
//   for (const TRKTile* tile : tiles.At(wallLayer, column, row))
//       ...
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "core/Object.h"
#include "mapdata/TRKLevel.h"
#include "mapdata/TRKTile.h"

namespace kzm {

// A rectangle in map pixels: Left and Top are in it, Right and Bottom just
// outside it.
struct MapBox {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;

    bool Empty() const { return !(Left < Right && Top < Bottom); }
    // They share pixels; boxes that only touch do not, nor does an empty
    // box share any.
    bool Overlaps(const MapBox& other) const
    {
        return std::max(Left, other.Left) < std::min(Right, other.Right) &&
               std::max(Top, other.Top) < std::min(Bottom, other.Bottom);
    }
    bool operator==(const MapBox&) const = default;
};

class MapTiles {
public:
    explicit MapTiles(TRKLevel& level);

    // The layers that hold at least one tile that shows, ascending.
    std::span<const std::int32_t> Layers() const { return LayerNumbers; }
    // The grid in map pixels: (0, 0) to columns x tile width, rows x tile
    // height.
    MapBox Grid() const { return GridBox; }
    // The pixels the grid and every tile that shows cover together: a map
    // whose tiles reach past its grid is larger than its grid.
    MapBox Bounds() const { return BoundsBox; }

    // The tiles of layer that cover cell (column, row), in draw order.
    std::vector<const TRKTile*> At(std::int32_t layer, std::int64_t column, std::int64_t row) const;
    // The tiles of layer that cover any pixel of box, in draw order.
    std::vector<const TRKTile*> In(std::int32_t layer, const MapBox& box) const;
    // Where tile shows on this level; an empty box where it shows nowhere.
    MapBox Shows(const TRKTile& tile) const;

private:
    // A tile filed under the cell of its top-left covered pixel.
    struct Entry {
        std::int64_t Row = 0, Column = 0;
        std::uint32_t Tile = 0;  // into Tiles, in draw order
    };
    struct Layer {
        std::vector<Entry> Entries;  // by row, column, then draw order
        // The most cells a filed tile reaches beyond its own cell, each way:
        // a query looks that far back.
        std::int64_t ReachColumns = 0, ReachRows = 0;
        std::vector<std::uint32_t> Large;  // tiles too large to file: looked at by every query
    };

    std::vector<Ref<TRKTile>> Tiles;         // the level's tiles that show, in draw order
    std::vector<MapBox> Boxes;               // where each shows
    std::vector<std::int32_t> LayerNumbers;  // ascending
    std::vector<Layer> ByLayer;              // as LayerNumbers
    double CellWidth = 1, CellHeight = 1;    // at least 1 pixel
    MapBox GridBox, BoundsBox;
    struct FrameSize {
        std::int32_t TilesetId = 0;
        double Width = 0, Height = 0;
    };
    std::vector<FrameSize> FrameSizes;  // of the first tileset of each Id: the one the engine draws with

    const Layer* Find(std::int32_t layer) const;
};

}  // namespace kzm
