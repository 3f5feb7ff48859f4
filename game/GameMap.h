// The game kit's map load: one call opens a map for a game (the .kzm file,
// the picture of each of its tilesets beside it, and the project's additions
// after its last section) and hands back all of it, or one sentence that
// names the file and says what is wrong with it.
//
//   GameMapLoad load = LoadGameMap("maps/town.kzm");
//   if (!load) {
//       std::fprintf(stderr, "%s\n", load.Error.c_str());
//       // "cannot read maps/town.kzm: the file ends after 5000 bytes, before
//       //  the records it announces do"
//       return 1;
//   }
//   GameMap& map = *load.Map;   // map.Level, map.Animations, map.Data, map.Tiles
//
// The test bed's reader (TKZMReader::Read) takes whatever a file holds as
// the format says: an empty file, a PNG or a map cut in half all read, the
// missing values as zeros. A game needs the map it was made with, so the
// load refuses, each with its reason:
// - a path that is no file (nothing there, a folder, a device);
// - a file without a KZM header at its start (empty, a picture, anything
//   else), or with a version other than "1.0.0" (in any of its sections);
// - a file that ends before the records it announces do (any value read as
//   zeros), and any read that fails (TKZMReader's own reasons);
// - a grid, layer count or tile size beyond the bounds below, and a grid
//   whose size in pixels, computed in 64 bits, leaves the engine's 32-bit
//   positions;
// - a tileset (the first of each Id: the one the engine draws with) that
//   finds no picture beside the map by the names it looks for
//   (game/MapFiles.h), whose picture cannot be read or decoded (PNG, JPEG,
//   GIF, BMP and WebP are read), holds no whole frame, or whose frame size is
//   not positive;
// - additions that are refused.
//
// Error policy: LoadGameMap never throws (memory running out is a reason
// like the others) and never prints. The engine's lines it causes ("It
// errored"...) go to the game's log callback (game/GameLog.h). A failure is
// the result's Error and nothing else; a success says nothing at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/Object.h"
#include "game/MapTiles.h"
#include "mapdata/MapGameData.h"
#include "mapdata/TRKLevel.h"
#include "mapdata/TileAnimations.h"

namespace kzm {

// The bounds of a map a game loads. Real maps stay far inside them; they
// keep a forged header from making a game's own loops (a pass per layer, an
// array per cell) run for minutes or wrap. The values may be raised in a
// later 1.y.
constexpr std::int64_t kMaxGameMapSide = std::int64_t{1} << 20;  // columns, and rows
constexpr std::int64_t kMaxGameMapLayers = 1024;
constexpr std::int64_t kMaxGameTileSide = 4096;  // a cell's width, and height, in pixels
// The grid's width, and height, in pixels: the engine places tiles and
// scrolls in 32-bit integers.
constexpr std::int64_t kMaxGameMapPixels = 2147483647;

struct GameMap {
    // Its dimensions, its tilesets (each that draws with its picture cut
    // into frames) and its tiles in file order: the records
    // TKZMReader::Read makes, and what render/EngineSetUp.h sets an engine up
    // from.
    Ref<TRKLevel> Level;
    // The tile animations of its additions, for TMapEngine::SetAnimations;
    // none (null) when it has none.
    Ref<const TileAnimations> Animations;
    // What its author made for the game: layer names, objects, properties
    // (mapdata/MapGameData.h); empty for a map that carries none.
    MapGameData Data;
    // Which tiles cover a cell or a box, layer by layer, as loaded.
    Ref<const MapTiles> Tiles;

    // The layer of that name (the first, if several share it); null when
    // the map names none so.
    const MapLayer* Layer(const std::string& name) const;
};

// The pixels an object covers: its shape's box, turned by its rotation (the
// box of the turned shape), for polygons and polylines the box of their
// corners; a point covers none (an empty box at it).
MapBox ObjectBox(const MapObject& object);

// The map, or the sentence saying why there is none.
struct [[nodiscard]] GameMapLoad {
    std::optional<GameMap> Map;
    // One sentence, "cannot read PATH: REASON", with the path as given;
    // empty when Map is there.
    std::string Error;

    explicit operator bool() const { return Map.has_value(); }
};

// Loads the map at path with the pictures beside it. Backslashes in path
// count as slashes, as for every map the engine reads.
[[nodiscard]] GameMapLoad LoadGameMap(const std::filesystem::path& path);

}  // namespace kzm
