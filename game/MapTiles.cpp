/*
 * Indexes a level's tiles by layer and cell, so a game can ask which tiles cover a cell or a box.
 * The constructor computes each tile's box once, from its tileset's frame size and its scale. It
 * files each tile under the cell of the box's top-left corner, in row- and column-sorted lists per
 * layer, and records how many cells the widest filed tile reaches. Tiles reaching further go to a
 * list that every query scans. In looks back from the box's cells by that reach and returns
 * matches in the level's list order.
 */
#include "game/MapTiles.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "mapdata/TRKTileset.h"

namespace kzm {

namespace {

// A tile reaching over more cells than this is not filed under its cell:
// every query looks at it instead, so that one huge tile does not make every
// query look back over thousands of cells.
constexpr std::int64_t kMostFiledReach = 8;

// The cell holding pixel x of cells size wide, for any x a tile may have.
std::int64_t CellOf(double x, double size)
{
    // Floor, not truncation: x = -1 with size 16 gives cell -1 where truncation would give 0.
    return static_cast<std::int64_t>(std::floor(x / size));
}

// An empty side adds nothing, so a grid of zero columns gives the tiles' box alone.
MapBox Union(const MapBox& a, const MapBox& b)
{
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

}  // namespace

MapTiles::MapTiles(TRKLevel& level)
{
    const TRKMapDimensions& dimensions = *level.GetDimensions();
    // A zero or negative tile size becomes 1, so CellOf never divides by zero. The grid clamps
    // negative counts and sizes to 0, making it empty.
    CellWidth = std::max(1, dimensions.TileWidth);
    CellHeight = std::max(1, dimensions.TileHeight);
    GridBox = {0, 0, double(std::max(0, dimensions.Columns)) * std::max(0, dimensions.TileWidth),
               double(std::max(0, dimensions.Rows)) * std::max(0, dimensions.TileHeight)};

    // Frame sizes come only from the first tileset of each Id. Shows looks them up by Id.
    for (const Ref<Object>& entry : level.GetTilesets()->Entries())
        if (const auto* tileset = As<TRKTileset>(entry))
            if (FindTileset(*level.GetTilesets(), tileset->Id).get() == tileset)
                FrameSizes.push_back({tileset->Id, double(tileset->FrameWidth), double(tileset->FrameHeight)});

    // BoundsBox starts as the grid and grows to take in every indexed tile, including tiles past
    // the grid's edges.
    BoundsBox = GridBox;
    level.GetTiles()->ForEach([&](const Ref<Object>& element) {
        auto* tile = As<TRKTile>(element);  // a list may hold other classes
        // A tile on a negative layer, or one whose box is Empty, is not indexed, so At and In
        // never return it.
        if (!tile || tile->Layer < 0)
            return;
        const MapBox box = Shows(*tile);
        if (box.Empty())
            return;
        // Tiles and Boxes grow together, so index i names the same tile in both. LayerNumbers is
        // then sorted and made unique.
        Tiles.emplace_back(element, tile);
        Boxes.push_back(box);
        BoundsBox = Union(BoundsBox, box);
        LayerNumbers.push_back(tile->Layer);
    });
    std::sort(LayerNumbers.begin(), LayerNumbers.end());
    LayerNumbers.erase(std::unique(LayerNumbers.begin(), LayerNumbers.end()), LayerNumbers.end());

    // ByLayer[k] holds the layer numbered LayerNumbers[k], found by lower_bound.
    ByLayer.resize(LayerNumbers.size());
    for (std::uint32_t i = 0; i < Tiles.size(); ++i) {
        const MapBox& box = Boxes[i];
        Layer& layer = ByLayer[std::size_t(std::lower_bound(LayerNumbers.begin(), LayerNumbers.end(), Tiles[i]->Layer) -
                                           LayerNumbers.begin())];
        // A box from 40 to 72 with CellWidth 16 starts in column 2. Its last pixel lies just below
        // 72, in column 4, so its reach is 2.
        const std::int64_t column = CellOf(box.Left, CellWidth), row = CellOf(box.Top, CellHeight);
        // The last pixel's cell: Right and Bottom lie just outside the box.
        const std::int64_t reachColumns = CellOf(std::nextafter(box.Right, box.Left), CellWidth) - column;
        const std::int64_t reachRows = CellOf(std::nextafter(box.Bottom, box.Top), CellHeight) - row;
        // A tile reaching more than kMostFiledReach cells in either direction is not filed.
        if (reachColumns > kMostFiledReach || reachRows > kMostFiledReach) {
            layer.Large.push_back(i);
            continue;
        }
        layer.Entries.push_back({row, column, i});
        // The layer keeps the largest reach of its filed tiles: how far back In must look.
        layer.ReachColumns = std::max(layer.ReachColumns, reachColumns);
        layer.ReachRows = std::max(layer.ReachRows, reachRows);
    }
    // Sorting by row, then column, then tile index lets In seek a row's first column with
    // lower_bound.
    for (Layer& layer : ByLayer)
        std::sort(layer.Entries.begin(), layer.Entries.end(), [](const Entry& a, const Entry& b) {
            return std::tie(a.Row, a.Column, a.Tile) < std::tie(b.Row, b.Column, b.Tile);
        });
}

// A negative scale flips the frame. X 100, width 32 and ScaleX -1 give right 68, and min and max
// make the box run from 68 to 100.
MapBox MapTiles::Shows(const TRKTile& tile) const
{
    const auto frame = std::find_if(FrameSizes.begin(), FrameSizes.end(),
                                    [&](const FrameSize& size) { return size.TilesetId == tile.TilesetId; });
    // With no tileset for the Id, or a non-finite scale, this returns the default box. The
    // constructor files a tile only when its box is not Empty.
    if (frame == FrameSizes.end() || !std::isfinite(tile.ScaleX) || !std::isfinite(tile.ScaleY))
        return {};
    const double right = tile.X + frame->Width * tile.ScaleX;
    const double bottom = tile.Y + frame->Height * tile.ScaleY;
    return {std::min<double>(tile.X, right), std::min<double>(tile.Y, bottom), std::max<double>(tile.X, right),
            std::max<double>(tile.Y, bottom)};
}

const MapTiles::Layer* MapTiles::Find(std::int32_t layer) const
{
    // Binary search over the sorted numbers. The result is null for a layer without indexed tiles.
    const auto at = std::lower_bound(LayerNumbers.begin(), LayerNumbers.end(), layer);
    return at == LayerNumbers.end() || *at != layer ? nullptr : &ByLayer[std::size_t(at - LayerNumbers.begin())];
}

std::vector<const TRKTile*> MapTiles::At(std::int32_t layer, std::int64_t column, std::int64_t row) const
{
    // Column 3 with CellWidth 16 asks for pixels 48 to 64 across.
    return In(layer, {double(column) * CellWidth, double(row) * CellHeight, double(column + 1) * CellWidth,
                      double(row + 1) * CellHeight});
}

std::vector<const TRKTile*> MapTiles::In(std::int32_t layerNumber, const MapBox& box) const
{
    const Layer* layer = Find(layerNumber);
    // The sum is not finite if any edge is infinite or NaN, and such a box gets no tiles.
    if (!layer || box.Empty() || !std::isfinite(box.Left + box.Top + box.Right + box.Bottom))
        return {};
    std::vector<std::uint32_t> found;
    // A cell match only means a tile may reach the box, so each candidate's exact box is tested.
    const auto take = [&](std::uint32_t tile) {
        if (Boxes[tile].Overlaps(box))
            found.push_back(tile);
    };
    // The cells whose filed tiles may reach the box: from its own cells back
    // by the layer's reach. A box over more rows than the layer has tiles is
    // cheaper to answer by looking at each of them.
    const std::int64_t firstRow = CellOf(box.Top, CellHeight) - layer->ReachRows;
    // Example: Top 40, Bottom 80, CellHeight 16, ReachRows 1 give rows 1 through 4.
    const std::int64_t lastRow = CellOf(std::nextafter(box.Bottom, box.Top), CellHeight);
    const std::int64_t firstColumn = CellOf(box.Left, CellWidth) - layer->ReachColumns;
    const std::int64_t lastColumn = CellOf(std::nextafter(box.Right, box.Left), CellWidth);
    // Taking the difference in doubles keeps rows far apart from overflowing.
    if (double(lastRow) - double(firstRow) >= double(layer->Entries.size())) {
        for (const Entry& entry : layer->Entries)
            take(entry.Tile);
    } else {
        for (std::int64_t row = firstRow; row <= lastRow; ++row) {
            // The search ignores the tile index, landing on the first entry at or after (row,
            // firstColumn).
            auto at = std::lower_bound(
                layer->Entries.begin(), layer->Entries.end(), Entry{row, firstColumn, 0},
                [](const Entry& a, const Entry& b) { return std::tie(a.Row, a.Column) < std::tie(b.Row, b.Column); });
            for (; at != layer->Entries.end() && at->Row == row && at->Column <= lastColumn; ++at)
                take(at->Tile);
        }
    }
    // Large tiles are never filed under a cell, so each query tests every one of them.
    for (const std::uint32_t tile : layer->Large)
        take(tile);
    // Each tile is taken at most once. Sorting the indices gives back the order of the level's
    // tile list.
    std::sort(found.begin(), found.end());
    std::vector<const TRKTile*> tiles;
    tiles.reserve(found.size());
    for (const std::uint32_t tile : found)
        tiles.push_back(Tiles[tile].get());
    return tiles;
}

}  // namespace kzm
