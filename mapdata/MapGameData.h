// What a map holds for a game beyond its tiles: the names of its layers, its
// objects (collision shapes, spawn points, triggers...) and the properties its
// author set on the map, its layers, its objects and its tilesets. An
// imported Tiled map carries them in the project's additions to the .kzm
// file (mapdata/KzmAdditions.h), which the specified reader never sees; the
// game kit (game/GameMap.h) hands them to the game.
//
// Positions are the level's own map pixels, those of its tiles' X and Y: an
// object lies where the tiles around it lie, whatever origin the map had
// where it was made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzm {

// A property as its author typed it. Type is the editor's name of its kind
// ("string", "int", "float", "bool", "color", "file", "object"); Value is its
// text ("12", "true", "#ff00ff00"), kept as written so that it goes back
// unchanged.
struct MapProperty {
    std::string Name;
    std::string Type = "string";
    std::string Value;

    bool operator==(const MapProperty&) const = default;
};
using MapProperties = std::vector<MapProperty>;

// The property of that name; null when there is none.
inline const MapProperty* FindMapProperty(const MapProperties& properties, const std::string& name)
{
    for (const MapProperty& property : properties)
        if (property.Name == name)
            return &property;
    return nullptr;
}

struct MapPoint {
    double X = 0, Y = 0;

    bool operator==(const MapPoint&) const = default;
};

enum class MapObjectShape : std::int32_t { Rectangle, Ellipse, Point, Polygon, Polyline, Tile, Text };

struct MapObject {
    std::int32_t Id = 0;  // the editor's id, 0 when it had none
    std::string Name;
    std::string Class;  // the object's type, or class
    MapObjectShape Shape = MapObjectShape::Rectangle;
    // The shape's top-left corner in map pixels (a tile object's too, in
    // every orientation), its size and its clockwise rotation in degrees
    // about (X, Y), a tile object's about its bottom-left corner (X, Y +
    // Height), as the editor turns them. A point has no size.
    double X = 0, Y = 0, Width = 0, Height = 0, Rotation = 0;
    bool Visible = true;
    // Polygons and polylines: their corners, relative to (X, Y).
    std::vector<MapPoint> Points;
    // Tile objects: the tile's global id with its flip bits, as the editor
    // wrote it (its tilesets are named in MapGameData::Tilesets).
    std::uint32_t Gid = 0;
    // Texts: what they say.
    std::string Text;
    MapProperties Properties;

    bool operator==(const MapObject&) const = default;
};

enum class MapLayerKind : std::int32_t { Tiles, Objects, Image };

// One layer of the map, as its author named it: the level's tiles with this
// Layer number are its tiles (a tile object's tile lies on its object
// layer's number). A layer that draws no tiles, one hidden where the map was
// made, is numbered -1.
struct MapLayer {
    std::int32_t Layer = 0;
    std::string Name;  // a group's layers are named "group/layer"
    MapLayerKind Kind = MapLayerKind::Tiles;
    bool Visible = true;
    MapProperties Properties;
    std::vector<MapObject> Objects;  // object layers, in the file's order

    bool operator==(const MapLayer&) const = default;
};

// A tileset of the map where it was made, with the global id of its first
// tile (the level's own tilesets are the import's atlases, not these).
struct MapTilesetInfo {
    std::string Name;
    std::uint32_t FirstGid = 1;
    MapProperties Properties;

    bool operator==(const MapTilesetInfo&) const = default;
};

struct MapGameData {
    MapProperties Properties;      // the map's own
    std::vector<MapLayer> Layers;  // in the map's draw order, bottom first
    std::vector<MapTilesetInfo> Tilesets;

    bool Empty() const { return Properties.empty() && Layers.empty() && Tilesets.empty(); }
    bool operator==(const MapGameData&) const = default;
};

}  // namespace kzm
