/*
 * Computes the rectangle of map pixels that frames a Tiled map's picture. ForEachDrawingLayer
 * walks the layer tree, summing group offsets into each non-group layer. ContentBlocks uses it to
 * bound an infinite map's drawn cells in 16-cell blocks. TiledCellsFrame projects those cells, or
 * a finite map's whole grid, to pixels. TiledPictureFrame widens that box by the most negative and
 * most positive layer offsets and checks it against kMaxPosition.
 */
#include "interop/TiledFrame.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/ShortestText.h"

namespace kzm::interop {

namespace {

// Every layer but the groups, each with its offset and its groups' added.
template <class Visit>
void ForEachDrawingLayer(const std::vector<TiledLayer>& layers, double offsetX, double offsetY, const Visit& visit)
{
    for (const TiledLayer& layer : layers) {
        // A group's offset is carried down: a layer at 5 inside a group at 10 reports 15.
        const double x = offsetX + layer.OffsetX, y = offsetY + layer.OffsetY;
        if (layer.Type == TiledLayer::Kind::Group)
            ForEachDrawingLayer(layer.Children, x, y, visit);
        else
            visit(layer, x, y);
    }
}

// The cells of the blocks of 16 that hold an infinite map's tiles, as Tiled
// keeps an infinite layer; none when it has no tile.
std::optional<TiledProjection::Box> ContentBlocks(const TiledMap& map)
{
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    ForEachDrawingLayer(map.Layers, 0, 0, [&](const TiledLayer& layer, double, double) {
        if (layer.Type != TiledLayer::Kind::Tiles)
            return;
        for (int y = 0; y < layer.Rows; ++y)
            for (int x = 0; x < layer.Columns; ++x) {
                if (layer.Gids[static_cast<std::size_t>(y) * layer.Columns + x] == 0)
                    continue;
                const std::int64_t cx = layer.CellX + x, cy = layer.CellY + y;
                // Masking off the low four bits rounds down to a multiple of 16, negative cells
                // included. Cell 20 lies in block 16 to 32, and cell -3 in block -16 to 0.
                const std::int64_t bx = cx - (cx & 15), by = cy - (cy & 15);
                // The first drawn cell seeds the bounds; seeding with zeros would pull in the
                // block at the origin.
                if (!any) {
                    left = bx, top = by, right = bx + 16, bottom = by + 16, any = true;
                } else {
                    left = std::min(left, bx), top = std::min(top, by);
                    right = std::max(right, bx + 16), bottom = std::max(bottom, by + 16);
                }
            }
    });
    if (!any)
        return std::nullopt;
    return TiledProjection::Box{left, top, right - left, bottom - top};
}

}  // namespace

TiledProjection::Box TiledCellsFrame(const TiledMap& map, const TiledProjection& projection)
{
    // An infinite map with no tile is one tile, whatever its orientation.
    const std::optional<TiledProjection::Box> cells =
        map.Infinite ? ContentBlocks(map) : TiledProjection::Box{0, 0, map.Width, map.Height};
    // An infinite map with no drawn tile gets one tile at the origin, unprojected.
    if (!cells)
        return {0, 0, map.TileWidth, map.TileHeight};
    return projection.Bounds(cells->Left, cells->Top, cells->Width, cells->Height);
}

TiledProjection::Box TiledPictureFrame(const TiledMap& map, const TiledProjection& projection)
{
    const TiledProjection::Box box = TiledCellsFrame(map, projection);
    // Starting from zero keeps the unmoved box inside the frame even when every offset points one
    // way.
    double left = 0, top = 0, right = 0, bottom = 0;  // how far offsets move the box each way
    ForEachDrawingLayer(map.Layers, 0, 0, [&](const TiledLayer&, double x, double y) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
    });
    // Floor and ceil round outward. Offsets from -2.5 to 3.2 on a box at 0 that is 100 wide give
    // -3 to 104, which is 107 pixels wide.
    const double from[2] = {static_cast<double>(box.Left) + std::floor(left),
                            static_cast<double>(box.Top) + std::floor(top)};
    const double to[2] = {static_cast<double>(box.Left + box.Width) + std::ceil(right),
                          static_cast<double>(box.Top + box.Height) + std::ceil(bottom)};
    const auto within = [](double value) { return std::abs(value) <= static_cast<double>(kMaxPosition); };
    // The span is checked as well as the ends, since two ends each within kMaxPosition may lie up
    // to twice that apart.
    if (!(within(from[0]) && within(from[1]) && within(to[0]) && within(to[1]) && within(to[0] - from[0]) &&
          within(to[1] - from[1])))
        throw TiledError(map.File + ": a picture from (" + ShortestText(from[0]) + ", " + ShortestText(from[1]) +
                         ") to (" + ShortestText(to[0]) + ", " + ShortestText(to[1]) +
                         ") is larger than a .kzm map reaches");
    return {static_cast<std::int64_t>(from[0]), static_cast<std::int64_t>(from[1]),
            static_cast<std::int64_t>(to[0] - from[0]), static_cast<std::int64_t>(to[1] - from[1])};
}

}  // namespace kzm::interop
