// What the maps of one import add to, and what is made of it once they are
// all in: the pictures drawn, the looks, the tiles, the animated pictures
// and what was left out; then the atlases, the animations and the level. A
// single map's import adds one map; a world's adds each of its maps at its
// place. Internal to the import (interop/TiledImport.h).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "interop/ImportAtlas.h"
#include "interop/ImportPictures.h"
#include "interop/TiledFrame.h"
#include "interop/TiledImport.h"

namespace kzm::interop {

// The most tiles an import makes: a .kzm file of 512 MiB.
constexpr std::int64_t kMaxImportTiles = std::int64_t{1} << 23;

// The .kzm's grid: cells of CellWidth x CellHeight pixels.
struct ImportGrid {
    std::int32_t Columns = 1, Rows = 1;
    std::int32_t CellWidth = 0, CellHeight = 0;
};
// The grid covering width x height pixels exactly: its cell the largest
// that divides both the picture and the tile, the tile itself where it can.
ImportGrid GridCovering(std::int64_t width, std::int64_t height, std::int64_t tileWidth, std::int64_t tileHeight);

class ImportCollection {
public:
    // source names the import in messages: the map or world file.
    ImportCollection(std::string source, const ImportOptions& options) : Source(std::move(source)), Options(options) {}

    const std::string Source;
    const ImportOptions& Options;
    ImageCache Images;  // holds the pixels every PictureKey points into
    std::vector<PictureKey> Pictures;
    ImportedTiles Tiles;
    // An animated tile's still picture, and the pictures its frames show
    // with their durations in milliseconds.
    struct AnimatedPicture {
        int Still = 0;
        std::vector<std::pair<int, std::int32_t>> Frames;
    };
    std::vector<AnimatedPicture> Animated;
    int AnimatedTiles = 0;  // each animated tile of each map drawn, numbered from 0
    // What was left out, counted.
    struct Counts {
        std::int64_t Texts = 0, Templates = 0, Rotated = 0, Parallax = 0;
        std::int64_t Uneven = 0;       // animated tiles shown as their first frame
        std::int64_t Backgrounds = 0;  // maps with a background colour
    } Dropped;
    std::set<std::string> MissingTemplates;
    std::vector<std::string> Lines;  // what was left out said once each: missing pictures, missing maps
    // The maps' game data, positions in the level's pixels before a world
    // moves its origin.
    MapGameData Game;
    // The frame size when nothing is drawn: the (first) map's tile.
    FrameSize Fallback;

    // The picture's index, and whether it is new.
    std::pair<int, bool> AddPicture(const PictureKey& key);
    // The look of a tile of this scale, with a tile object's properties.
    std::int32_t LookOf(double scaleX, double scaleY, const Properties* props);
    TiledError TooManyTiles() const;

    // Makes the atlases, the animations and the level of name with this
    // grid and layer count; the tiles move into the result, in layer order.
    ImportResult Finish(const ImportGrid& grid, const std::string& name, std::int32_t layerCount);

private:
    std::map<PictureKey, int> PictureIndex;
    std::map<std::pair<double, double>, std::int32_t> PlainLooks;  // looks without extra values, by scale

    // The frame size, the pictures cut into it and the atlases they make.
    void MakeAtlases(ImportResult& result, AtlasPages& pages);
    // The animations of the stills' frames, once the pictures are placed.
    Ref<TileAnimations> MakeAnimations(const AtlasPages& pages) const;
    // The dimensions and the atlases' tilesets; the tiles stay in Tiles.
    Ref<TRKLevel> MakeLevel(const ImportGrid& grid, const std::string& name, std::int32_t layerCount,
                            std::size_t tilesets) const;
    // What was left out, one line each.
    std::vector<std::string> DroppedLines() const;
};

// Adds the map's tiles, its pixel (0, 0) at (originX, originY) of the level
// and its layers numbered from 0 (or as their "Layer" says), and its game
// data, the names of its layers, properties and tilesets after prefix (a
// world's "map.tmx/"); returns the layers it numbers: at least 1, at least
// its "LayerCount".
std::int32_t AddTiledMap(const TiledMap& map, ImportCollection& into, std::int64_t originX, std::int64_t originY,
                         const std::string& prefix = {});

}  // namespace kzm::interop
