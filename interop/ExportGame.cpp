/*
 * Turns the game data's map objects back into Tiled objects and tile positions, and rebuilds
 * Tiled's group layers from slash-separated layer names. TiledObjectOf copies each field across,
 * mapping the shape through KindOf; PlaceOf rounds an object's position to whole pixels.
 * LayerNester appends each layer under the groups its name spells, reusing a group only when it is
 * the last layer at that level, so layers are added in list order for shared groups to merge.
 */
#include "interop/ExportGame.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kzm::interop {

namespace {

TiledObject::Kind KindOf(MapObjectShape shape)
{
    switch (shape) {
    case MapObjectShape::Ellipse:
        return TiledObject::Kind::Ellipse;
    case MapObjectShape::Point:
        return TiledObject::Kind::Point;
    case MapObjectShape::Polygon:
        return TiledObject::Kind::Polygon;
    case MapObjectShape::Polyline:
        return TiledObject::Kind::Polyline;
    case MapObjectShape::Tile:
        return TiledObject::Kind::Tile;
    case MapObjectShape::Text:
        return TiledObject::Kind::Text;
    case MapObjectShape::Rectangle:
        // Rectangle breaks to the shared return below, so any value outside the listed cases also
        // comes out as a rectangle.
        break;
    }
    return TiledObject::Kind::Rectangle;
}

}  // namespace

TiledObject TiledObjectOf(const MapObject& object)
{
    TiledObject out;
    out.Type = KindOf(object.Shape);
    out.Id = object.Id;
    out.Name = object.Name;
    out.Class = object.Class;
    out.X = object.X;
    out.Y = object.Y;
    out.Width = object.Width;
    out.Height = object.Height;
    out.Rotation = object.Rotation;
    out.Visible = object.Visible;
    out.Points = object.Points;
    out.Gid = object.Gid;
    out.Text = object.Text;
    out.Props = object.Properties;
    return out;
}

TilePlace PlaceOf(const MapObject& object)
{
    // Half pixels round up, as the import places tiles; the game data's
    // positions are finite, and far ones simply match no tile.
    const auto round = [](double value) {
        // Clamping before the cast keeps the double within int32 range, where the conversion is
        // defined; floor(x + 0.5) sends 2.5 to 3 and -2.5 to -2.
        return static_cast<std::int32_t>(std::clamp(std::floor(value + 0.5), -2147483648.0, 2147483647.0));
    };
    return {round(object.X), round(object.Y)};
}

void LayerNester::Add(TiledLayer layer)
{
    std::vector<TiledLayer>* into = &Top;
    std::string rest = std::move(layer.Name);
    // Each pass takes one leading "group/" off rest: "a/b/name" goes into group "a", then "b", and
    // leaves "name". Only the last layer at each level is compared, so "a/x", "b/y", "a/z" make
    // two separate groups named "a".
    for (std::size_t slash; (slash = rest.find('/')) != std::string::npos;) {
        const std::string group = rest.substr(0, slash);
        rest.erase(0, slash + 1);
        if (into->empty() || into->back().Type != TiledLayer::Kind::Group || into->back().Name != group) {
            TiledLayer made;
            made.Type = TiledLayer::Kind::Group;
            made.Name = group;
            into->push_back(std::move(made));
        }
        into = &into->back().Children;
    }
    layer.Name = std::move(rest);
    into->push_back(std::move(layer));
}

}  // namespace kzm::interop
