// Where Tiled draws on a map of each orientation: the cells of a tile layer
// in the order it draws them, the pixel a cell's picture goes to, the point
// a tile object stands on, and the rectangle its picture of a block of cells
// covers. The importer asks here and nowhere else, so each orientation's
// placement is one short function of TiledProjection.cpp.
//
// Pixels are map pixels in Tiled's own frame (a finite map's picture starts
// at (0, 0)), before layer offsets and tile offsets are added. Positions may
// fall on half pixels (odd tile sizes); Tiled's painter rounds them half up.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "interop/TiledMap.h"

namespace kzm::interop {

class TiledProjection {
public:
    enum class Kind { Orthogonal, Isometric, Staggered };  // staggered covers hexagonal too

    // Throws TiledError: an orientation Tiled does not draw, a stagger axis
    // or index it does not know, a side length outside the tile, a tile size
    // that draws nothing.
    explicit TiledProjection(const TiledMap& map);

    struct Box {
        std::int64_t Left = 0, Top = 0, Width = 0, Height = 0;
    };
    // The map pixels Tiled's picture of the cells from (x, y), columns x
    // rows, covers: a finite map's picture is that of its cells from (0, 0),
    // an infinite map's that of its content's blocks of 16 cells (even x and
    // y keep every edge on a whole pixel). On an orthogonal map the cells
    // times the tile size. On an isometric map the picture starts (x + y)
    // half tiles right of and below (0, 0), wherever the cells' diamond
    // reaches: Tiled cuts off the cells of an infinite map left of that.
    Box Bounds(std::int64_t x, std::int64_t y, std::int64_t columns, std::int64_t rows) const;

    // Hands the cells of a tile layer to visit(x, y), counted from the
    // layer's first cell, in the order Tiled draws them.
    template <class Visit>
    void ForEachCell(const TiledLayer& layer, const Visit& visit) const;

    struct Point {
        double X = 0, Y = 0;
    };
    // The bottom-left corner of a picture drawn on cell (x, y): pictures of
    // any size stand on it, their left edges on the cell's.
    Point CellBottomLeft(std::int64_t x, std::int64_t y) const;
    // The top-left corner of a tile object's picture of width x height whose
    // position in the map file is (x, y): on an isometric map that position
    // is projected first. The tileset's alignment says which point of the
    // picture stands there; unspecified (or unknown) is the middle of the
    // bottom edge on an isometric map, the bottom-left corner elsewhere.
    Point ObjectTopLeft(double x, double y, double width, double height, const std::string& alignment) const;

private:
    Kind Type = Kind::Orthogonal;
    int TileWidth = 0, TileHeight = 0;
    int MapHeight = 0;
    bool RightToLeft = false, BottomUp = false;  // orthogonal render orders
    // Staggered and hexagonal maps, in Tiled's terms: the tile size made
    // even, the stagger, and the side lengths along each axis.
    bool StaggerX = false, StaggerEven = false;
    int SideOffsetX = 0, SideOffsetY = 0, SideLengthX = 0, SideLengthY = 0;
    int EvenWidth = 0, EvenHeight = 0;

    bool Staggered(std::int64_t index) const { return ((index & 1) != 0) != StaggerEven; }
};

template <class Visit>
void TiledProjection::ForEachCell(const TiledLayer& layer, const Visit& visit) const
{
    const int columns = layer.Columns, rows = layer.Rows;
    switch (Type) {
    case Kind::Orthogonal:
        // Row by row, each way the render order says.
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                visit(RightToLeft ? columns - 1 - column : column, BottomUp ? rows - 1 - row : row);
        return;
    case Kind::Isometric:
        // Row by row on the screen: the cells with the same x + y, left to right.
        for (int sum = 0; sum <= columns + rows - 2; ++sum)
            for (int x = std::max(0, sum - rows + 1); x <= std::min(sum, columns - 1); ++x)
                visit(x, sum - x);
        return;
    case Kind::Staggered:
        for (int y = 0; y < rows; ++y) {
            if (!StaggerX) {
                for (int x = 0; x < columns; ++x)
                    visit(x, y);
                continue;
            }
            // A row is two half rows on the screen: the raised columns first,
            // told by the map's column, not the layer's.
            for (const bool lowered : {false, true})
                for (int x = 0; x < columns; ++x)
                    if (Staggered(std::int64_t{layer.CellX} + x) == lowered)
                        visit(x, y);
        }
        return;
    }
}

}  // namespace kzm::interop
