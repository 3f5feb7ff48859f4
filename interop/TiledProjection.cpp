#include "interop/TiledProjection.h"

#include <algorithm>
#include <string>

namespace kzm::interop {

TiledProjection::TiledProjection(const TiledMap& map)
    : TileWidth(map.TileWidth), TileHeight(map.TileHeight), MapHeight(map.Height)
{
    if (map.Orientation == "orthogonal") {
        Type = Kind::Orthogonal;
        RightToLeft = map.RenderOrder == "left-down" || map.RenderOrder == "left-up";
        BottomUp = map.RenderOrder == "right-up" || map.RenderOrder == "left-up";
        return;
    }
    if (map.Orientation != "isometric" && map.Orientation != "staggered" && map.Orientation != "hexagonal")
        throw TiledError(map.File + ": orientation \"" + map.Orientation +
                         "\" is none of orthogonal, isometric, staggered and hexagonal");
    if (map.Orientation == "isometric") {
        Type = Kind::Isometric;
        return;
    }
    Type = Kind::Staggered;
    if (map.StaggerAxis != "x" && map.StaggerAxis != "y")
        throw TiledError(map.File + ": stagger axis \"" + map.StaggerAxis + "\" is neither x nor y");
    if (map.StaggerIndex != "odd" && map.StaggerIndex != "even")
        throw TiledError(map.File + ": stagger index \"" + map.StaggerIndex + "\" is neither odd nor even");
    StaggerX = map.StaggerAxis == "x";
    StaggerEven = map.StaggerIndex == "even";
    // Tiled draws these maps on a tile size made even; a staggered map is a
    // hexagonal one whose sides have no length.
    EvenWidth = TileWidth & ~1;
    EvenHeight = TileHeight & ~1;
    const int side = map.Orientation == "hexagonal" ? map.HexSideLength : 0;
    if (side > (StaggerX ? EvenWidth : EvenHeight))
        throw TiledError(map.File + ": hexsidelength " + std::to_string(side) + " is longer than the tile's " +
                         (StaggerX ? "width" : "height"));
    SideLengthX = StaggerX ? side : 0;
    SideLengthY = StaggerX ? 0 : side;
    SideOffsetX = (EvenWidth - SideLengthX) / 2;
    SideOffsetY = (EvenHeight - SideLengthY) / 2;
    if (const Box one = Bounds(0, 0, 1, 1); one.Width < 1 || one.Height < 1)
        throw TiledError(map.File + ": tiles of " + std::to_string(TileWidth) + " x " + std::to_string(TileHeight) +
                         " pixels draw nothing on a " + map.Orientation + " map");
}

TiledProjection::Box TiledProjection::Bounds(std::int64_t x, std::int64_t y, std::int64_t columns,
                                             std::int64_t rows) const
{
    switch (Type) {
    case Kind::Orthogonal:
        return {x * TileWidth, y * TileHeight, columns * TileWidth, rows * TileHeight};
    case Kind::Isometric:
        // Half a tile per cell each way, rounded down as Tiled sizes its picture.
        return {(x + y) * TileWidth / 2, (x + y) * TileHeight / 2, (columns + rows) * TileWidth / 2,
                (columns + rows) * TileHeight / 2};
    case Kind::Staggered: {
        // The cells' unshifted corner, and the shifted half row or column
        // reaching past the others when there are two.
        const std::int64_t columnWidth = SideOffsetX + SideLengthX, rowHeight = SideOffsetY + SideLengthY;
        if (StaggerX)
            return {x * (EvenWidth + SideLengthX) / 2, y * (EvenHeight + SideLengthY),
                    columns * columnWidth + SideOffsetX,
                    rows * (EvenHeight + SideLengthY) + (columns > 1 ? rowHeight : 0)};
        return {x * (EvenWidth + SideLengthX), y * rowHeight,
                columns * (EvenWidth + SideLengthX) + (rows > 1 ? columnWidth : 0), rows * rowHeight + SideOffsetY};
    }
    }
    return {};
}

TiledProjection::Point TiledProjection::CellBottomLeft(std::int64_t x, std::int64_t y) const
{
    switch (Type) {
    case Kind::Orthogonal:
        return {static_cast<double>(x * TileWidth), static_cast<double>((y + 1) * TileHeight)};
    case Kind::Isometric: {
        // The cell's diamond in the box that holds it; the map's top corner
        // sits at a whole pixel, and with an odd tile height Tiled's rows
        // stand half a pixel lower.
        const std::int64_t originX = MapHeight * std::int64_t{TileWidth} / 2;
        return {static_cast<double>(originX) + static_cast<double>(x - y - 1) * TileWidth / 2,
                static_cast<double>(x + y) * TileHeight / 2 + TileHeight + (TileHeight % 2) * 0.5};
    }
    case Kind::Staggered:
        if (StaggerX) {
            // Columns step by half a tile and side, also when that is a half
            // pixel (an odd side), then half a pixel further right when the
            // odd columns are the shifted ones.
            const std::int64_t step = EvenWidth + SideLengthX, shift = StaggerEven ? 0 : SideLengthX % 2;
            return {static_cast<double>(x * step + shift) / 2,
                    static_cast<double>(y * (EvenHeight + SideLengthY) +
                                        (Staggered(x) ? SideOffsetY + SideLengthY : 0) + EvenHeight)};
        }
        return {static_cast<double>(x * (EvenWidth + SideLengthX) + (Staggered(y) ? SideOffsetX + SideLengthX : 0)),
                static_cast<double>(y * (SideOffsetY + SideLengthY) + EvenHeight)};
    }
    return {};
}

TiledProjection::Point TiledProjection::ObjectTopLeft(double x, double y, double width, double height,
                                                      const std::string& alignment) const
{
    Point point{x, y};
    if (Type == Kind::Isometric) {
        // Object positions run along the cells' edges, a tile height per
        // cell both ways.
        const double cellX = x / TileHeight, cellY = y / TileHeight;
        point.X = (cellX - cellY) * TileWidth / 2 + static_cast<double>(MapHeight) * TileWidth / 2;
        point.Y = (cellX + cellY) * TileHeight / 2;
    }
    // How far across and down the picture its standing point lies, in halves.
    int across = Type == Kind::Isometric ? 1 : 0, down = 2;
    static const struct {
        const char* Name;
        int Across, Down;
    } kAlignments[] = {{"topleft", 0, 0},    {"top", 1, 0},    {"topright", 2, 0},
                       {"left", 0, 1},       {"center", 1, 1}, {"right", 2, 1},
                       {"bottomleft", 0, 2}, {"bottom", 1, 2}, {"bottomright", 2, 2}};
    for (const auto& known : kAlignments)
        if (alignment == known.Name)
            across = known.Across, down = known.Down;
    return {point.X - width * across / 2, point.Y - height * down / 2};
}

}  // namespace kzm::interop
