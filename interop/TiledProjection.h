// Where Tiled draws on a map of each orientation: the cells of a tile layer
// in the order it draws them, the pixel a cell's picture goes to, the point
// a tile object stands on, and the size of the whole picture. The importer
// asks here and nowhere else, so each orientation's placement is one short
// function of TiledProjection.cpp.
//
// Pixels are map pixels from the picture's top-left corner, before layer
// offsets, tile offsets and an infinite map's shift are added. Positions may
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
    // or index it does not know, a side length outside the tile, an
    // infinite map of any orientation but orthogonal.
    explicit TiledProjection(const TiledMap& map);

    // The size of Tiled's picture of a finite map; for an orthogonal map the
    // cells times the tile size.
    std::int64_t PixelWidth() const { return Width; }
    std::int64_t PixelHeight() const { return Height; }

    // Hands the cells of a layer of columns x rows cells to visit(x, y) in
    // the order Tiled draws them.
    template <class Visit>
    void ForEachCell(int columns, int rows, const Visit& visit) const;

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
    std::int64_t Width = 0, Height = 0;

    bool Staggered(std::int64_t index) const { return ((index & 1) != 0) != StaggerEven; }
};

template <class Visit>
void TiledProjection::ForEachCell(int columns, int rows, const Visit& visit) const
{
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
            // A row is two half rows on the screen: the raised columns first.
            for (const bool lowered : {false, true})
                for (int x = 0; x < columns; ++x)
                    if (Staggered(x) == lowered)
                        visit(x, y);
        }
        return;
    }
}

}  // namespace kzm::interop
