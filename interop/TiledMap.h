// A thin model of a Tiled map as its files describe it, and the readers that
// fill it from TMX/TSX (XML) and TMJ/TSJ (JSON).
//
// Error policy of interop: a file that cannot be used throws TiledError with
// a message that names the file (and, for XML and JSON syntax, the line and
// column); nothing is half-read and returned. Every size, count and length
// from a file is checked against the bounds below before anything is
// allocated for it, and compressed layer data is never inflated past the
// bytes its layer can hold.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "mapdata/MapGameData.h"

namespace kzm::interop {

class TiledError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A map, tileset or template file that is not there, by the path it was
// looked for at: a caller that fetches files on demand fetches it and reads
// again.
class TiledMissingFile : public TiledError {
public:
    TiledMissingFile(const std::string& message, std::string path) : TiledError(message), Path(std::move(path)) {}
    std::string Path;
};

// The largest map, tileset or template file read, and the largest image.
constexpr std::int64_t kMaxTiledFileBytes = std::int64_t{128} << 20;
// Map size in cells, either direction, and the cells of one layer (a finite
// map's, or an infinite layer's content rectangle).
constexpr std::int64_t kMaxMapSide = 1 << 20;
constexpr std::int64_t kMaxLayerCells = std::int64_t{1} << 24;
// All layers' cells together, all objects together.
constexpr std::int64_t kMaxMapCells = std::int64_t{1} << 26;
constexpr std::int64_t kMaxObjects = std::int64_t{1} << 22;
// Tile size, a tileset's spacing and margin, and one tileset's tile count.
constexpr int kMaxTileSide = 4096;
constexpr std::int64_t kMaxTilesetTiles = std::int64_t{1} << 20;
// The frames of one tile's animation are bounded by kMaxAnimationFrames
// (mapdata/KzmAdditions.h), what an imported map can carry.
constexpr int kMaxLayerDepth = 64;      // groups within groups
constexpr int kMaxReferenceDepth = 16;  // a tileset file that names another

// Custom properties as the author typed them: name, type ("string", "int",
// "bool"...) and value as text, in the file's order.
using Properties = MapProperties;
// The value of the property of that name; null when there is none.
const std::string* FindProperty(const Properties& properties, const std::string& name);

// Tile ids in layer data and objects carry their flips in the top bits.
constexpr std::uint32_t kFlipHorizontal = 0x80000000u;
constexpr std::uint32_t kFlipVertical = 0x40000000u;
constexpr std::uint32_t kFlipDiagonal = 0x20000000u;
constexpr std::uint32_t kRotateHexagonal = 0x10000000u;  // hexagonal maps only; never imported
constexpr std::uint32_t kGidMask = 0x0FFFFFFFu;

struct TiledImage {
    // Resolved against the file that names it; for an embedded picture, where
    // it sits ("m.tmx (line 3, column 7, <image>)"), which names it in messages.
    std::string Path;
    std::optional<std::vector<std::uint8_t>> Embedded;  // the picture file's bytes, when the map holds them
    std::optional<std::uint32_t> Trans;                 // 0xRRGGBB shown as transparent
    int Width = 0, Height = 0;                          // as the file says; written, never trusted
};

// One frame of a tile's animation: the tile of the same tileset whose
// picture shows, and for how long. Tiled shows a frame of duration d that
// starts at s for times in (s, s + d]; a frame of duration 0 stops the
// animation on it.
struct TiledFrame {
    int TileId = 0;
    int DurationMs = 0;  // 0 or more
};

struct TiledTile {
    int Id = 0;
    std::optional<TiledImage> Image;    // image-collection tilesets
    std::vector<TiledFrame> Animation;  // empty: the tile stands still
};

struct TiledTileset {
    std::uint32_t FirstGid = 1;
    std::string Name;
    std::string File;  // where it was read from, for messages
    int TileWidth = 0;
    int TileHeight = 0;
    int Spacing = 0;
    int Margin = 0;
    int OffsetX = 0;  // the tile offset, in pixels
    int OffsetY = 0;
    // Which point of a tile object's picture stands on the object's
    // position: "topleft", "center", "bottom"... or "unspecified", the
    // orientation's own.
    std::string ObjectAlignment = "unspecified";
    std::optional<TiledImage> Image;  // absent for an image collection
    std::vector<TiledTile> Tiles;     // sorted by Id
    int TileCount = 0, Columns = 0;   // written; reading works them out from the image
    Properties Props;
};

struct TiledObject {
    // Template: an object whose template file is missing (what it would be is unknown).
    enum class Kind { Tile, Rectangle, Ellipse, Polygon, Polyline, Point, Text, Template };
    Kind Type = Kind::Rectangle;
    int Id = 0;  // the file's, 0 when it gives none
    std::string Name;
    std::string Class;      // "class" since Tiled 1.9, "type" before
    std::uint32_t Gid = 0;  // with its flip bits
    std::string Text;       // text objects: what they say
    // A tile a template gave: its gid counts from that template's own
    // tileset, TiledMap::TemplateTilesets[TemplateTileset], not the map's.
    int TemplateTileset = -1;
    std::string Template;  // the template file it comes from, resolved; empty for none
    double X = 0, Y = 0, Width = 0, Height = 0, Rotation = 0;
    bool Visible = true;
    std::vector<MapPoint> Points;  // polygons and polylines: corners relative to (X, Y)
    Properties Props;
};

struct TiledLayer {
    enum class Kind { Tiles, Objects, Image, Group };
    Kind Type = Kind::Tiles;
    std::string Name;
    bool Visible = true;
    double Opacity = 1.0;
    std::optional<std::uint32_t> Tint;  // 0xAARRGGBB
    double OffsetX = 0, OffsetY = 0;
    double ParallaxX = 1.0, ParallaxY = 1.0;
    Properties Props;

    // Tile layers: a rectangle of cells in map cells, row after row; an
    // infinite layer's rectangle covers its chunks, cells outside them 0.
    int CellX = 0, CellY = 0, Columns = 0, Rows = 0;
    std::vector<std::uint32_t> Gids;

    bool TopDown = true;  // object draw order by y, unless "index" says by the file's order
    std::vector<TiledObject> Objects;

    std::optional<TiledImage> Picture;      // image layers
    bool RepeatX = false, RepeatY = false;  // drawn again and again across the picture, each way

    std::vector<TiledLayer> Children;  // groups
};

struct TiledMap {
    std::string File;
    std::string Orientation = "orthogonal";
    std::string RenderOrder = "right-down";
    // Staggered and hexagonal maps: which axis is shifted, which of its
    // indices, and the length of a hexagon's side along it.
    std::string StaggerAxis = "y", StaggerIndex = "odd";
    int HexSideLength = 0;
    int Width = 0, Height = 0;  // cells; for an infinite map, what the file says
    int TileWidth = 0, TileHeight = 0;
    bool Infinite = false;
    bool HasBackground = false;
    std::vector<TiledTileset> Tilesets;          // sorted by FirstGid
    std::vector<TiledTileset> TemplateTilesets;  // the templates' own, each with the template's FirstGid
    std::vector<TiledLayer> Layers;
    Properties Props;
};

// Reads a map: .tmx as XML, .tmj and .json as JSON, any other name as XML
// when it starts with '<'. External tilesets (.tsx, .tsj, .json) are read
// too, relative to the file that names them.
TiledMap ReadTiledMap(const std::string& path);
// True for the names a map is written and read under: .tmx, .tmj, .json.
bool HasMapExtension(const std::string& path);

}  // namespace kzm::interop
