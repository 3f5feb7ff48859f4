// A level made into a Tiled map that Tiled draws as the engine does.
//
// Each tileset with a picture becomes a Tiled tileset of its frame size
// (a picture without an alpha channel gets trans="000000", the engine's black
// mask); its picture is copied beside the map. Tiles that sit exactly on a
// grid cell, unscaled and unmirrored, with the grid's tile size and no extra
// values, go into tile layers; the rest become tile objects (scale as size,
// mirroring as flip bits, PropA to PropH as properties). Draw order is kept
// with as few Tiled layers as it needs (LayerStack): within one .kzm layer, a
// tile that must cover an earlier one lands in a later Tiled layer. Every Tiled layer carries its .kzm layer in the
// integer property "Layer", and the map its name and layer count ("Name", "LayerCount"), which the importer reads back.
// The map's tile animations become animations of the exported tilesets'
// tiles (the still frame's tile, each frame a tile of the same tileset), so
// that Tiled plays them as the engine does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "interop/TiledMap.h"
#include "mapdata/MapGameData.h"
#include "mapdata/TRKLevel.h"
#include "mapdata/TileAnimations.h"

namespace kzm::interop {

struct ExportPicture {
    std::int32_t TilesetId = 0;
    std::string Path;  // a PNG
};

struct ExportResult {
    TiledMap Map;
    // Pictures to copy beside the map: from, to (a file name in the map's folder).
    std::vector<std::pair<std::string, std::string>> Copies;
    // Tiles and animations Tiled cannot show, one line each with a count.
    std::vector<std::string> Skipped;
};

// outPath names the map to be written (its stem names the copied pictures).
// Throws TiledError: an unreadable picture, a grid too large for a layer,
// tiles stacked deeper than the cells a Tiled map may hold.
//
// The tiles are the level's own list, or with tiles given, those that walk
// hands on in list order (the level's list is then not used): a map streamed
// from its file, walked once to sort the tiles out and once per layer that
// keeps any, so that no record per tile is held.
//
// animations: the map's (its file's additions), none when it has none.
// game: the map's game data (its additions too), none when it has none: its
// layers name the Tiled layers their tiles make (groups made again from
// "group/layer" names) and carry their properties; an object layer is
// written at its place in the draw order with its objects of every shape,
// each tile object as the tile the level draws at its place (one the level
// does not draw, hidden or rotated, only as its box: the tilesets its gid
// names are not written). The map's properties follow "Name" and
// "LayerCount"; a tileset's go on the written tileset of its name, if any.
using ExportTileVisit = std::function<void(const TRKTile& tile)>;
using ExportTileWalk = std::function<bool(const ExportTileVisit& visit)>;
ExportResult ExportLevel(TRKLevel& level, const std::vector<ExportPicture>& pictures, const std::string& outPath,
                         const ExportTileWalk& tiles = {}, const TileAnimations* animations = nullptr,
                         const MapGameData* game = nullptr);

// ExportLevel, then the map (TMX for .tmx, TMJ for .tmj and .json) and the
// pictures written; data as WriteTmx takes it.
ExportResult ExportTiledMap(TRKLevel& level, const std::vector<ExportPicture>& pictures, const std::string& outPath,
                            const std::string& data, const ExportTileWalk& tiles = {},
                            const TileAnimations* animations = nullptr, const MapGameData* game = nullptr);

}  // namespace kzm::interop
