// A Tiled map, or a Tiled world of maps, made into a level and its atlas
// pictures.
//
// Every tile picture the map draws goes into one atlas of equal frames
// (tileset 0, "resource0.png"); each Tiled layer becomes its own Layer (a
// layer carrying an integer property "Layer" keeps that number), and each
// drawn piece one tile at the pixels where Tiled draws it. Tile animations
// come with their own table (TMapEngine::SetAnimations): every frame's
// picture goes into the atlas as the tile shows it (flipped, tinted, faded),
// with Tiled's durations. The names of the layers, the objects of every
// shape and the properties come with their own record too (the game data,
// mapdata/MapGameData.h), which the .kzm additions carry. What a .kzm map
// cannot hold is counted in Dropped, one line each, and left out.
//
// A world's maps are each imported by the same rules at their place in the
// world, into the one level and atlas. When one picture cannot hold the
// atlas within the bounds of interop/Atlas.h, its frames go on up to
// kMaxAtlases pictures, one tileset each (Id 0, 1... with "resource1.png"
// and on): the test bed shows tileset 0, the tools attach them all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "interop/Atlas.h"
#include "interop/TiledMap.h"
#include "interop/TiledWorld.h"
#include "mapdata/MapGameData.h"
#include "mapdata/TRKLevel.h"
#include "mapdata/TileAnimations.h"
#include "testbed/TestBedFiles.h"

namespace kzm::interop {

struct ImportOptions {
    bool IgnoreVisibility = false;  // take hidden layers in too
    // Told after each tile layer how many of the map's drawn cells are
    // placed; for a world, after each map how many of its maps are in.
    std::function<void(std::int64_t placed, std::int64_t cells)> Progress{};
    // The bound on one atlas picture, in pixels; tests make it small.
    std::int64_t AtlasPixels = kMaxAtlasPixels;
};

// The tiles of an import, made one at a time when they are written: a map
// of millions of tiles goes to its file without a record in memory for each.
struct ImportedTiles {
    // What a tile carries beside its picture: its scale, and for a tile
    // object the values Tiled has no place for, from its custom properties.
    struct Look {
        double ScaleX = 1, ScaleY = 1;
        std::int32_t PropA = 0, PropB = 0, PropC = 0, PropD = 0, PropE = 0, PropF = 0;
        float PropG = 0, PropH = 0;
    };
    // One picture drawn at one place: as many tiles as its cut has frames.
    struct Piece {
        std::int32_t Picture = 0;
        std::int32_t X = 0, Y = 0;  // map pixels of the picture's top-left corner
        std::int32_t Layer = 0;
        std::int32_t Look = 0;
    };
    // A picture's frames in the atlas, row by row.
    struct Cut {
        int Columns = 0, Rows = 0;
        std::vector<int> Frames;
    };
    // Where the tiles showing an atlas frame find it: a tileset and its frame.
    struct FrameHome {
        std::int32_t Tileset = 0, Frame = 0;
    };

    int FrameWidth = 0, FrameHeight = 0;
    std::vector<Piece> Pieces;  // in draw order
    std::vector<Look> Looks;
    std::vector<Cut> Cuts;         // by picture
    std::vector<FrameHome> Homes;  // by atlas frame
    std::int64_t Count = 0;

    // Hands every tile to visit in draw order, each in the same record
    // refilled: copy what is kept.
    void ForEach(const std::function<void(const TRKTile&)>& visit) const;
};

// One atlas picture, RGBA: the picture of the tileset of its index.
struct AtlasPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;
};

struct ImportResult {
    Ref<TRKLevel> Level;  // the dimensions and the atlases' tilesets; the tiles are in Tiles
    ImportedTiles Tiles;
    std::vector<AtlasPicture> Atlases;  // by tileset Id, one at least
    // The animations of the atlases' frames: each animated tile's still
    // frames are its own, so nothing else animates with it, and its frames
    // are on its still's tileset.
    Ref<TileAnimations> Animations;
    std::vector<std::string> Dropped;  // "3 text objects: ...", one line each
    // Every layer of the map, hidden ones too (numbered -1, as they hold no
    // tiles), its objects of every shape, and the properties of the map,
    // its layers, objects and tilesets, except those the import reads as
    // its own instructions: the map's "Name" and "LayerCount", a layer's
    // "Layer", a tile object's "PropA" to "PropH". A world's maps each name
    // their layers, properties and tilesets after the map's file name
    // ("town.tmx/Ground"); their objects lie at the map's place.
    Ref<MapGameData> Game = std::make_shared<MapGameData>();
};

// Throws TiledError: an orientation Tiled does not draw (TiledProjection.h),
// a gid beyond every tileset, a missing or undecodable picture that a drawn
// tile needs (named with its format when that is one no decoder here reads),
// atlases larger than allowed. An image layer whose picture file is missing
// is left out and said in Dropped, as Tiled draws the map without it.
ImportResult ImportTiledMap(const TiledMap& map, const ImportOptions& options = {});

// Each map read and imported in turn, its origin at its place in the world;
// the grid covers the maps' pictures together (each as Tiled bounds a map
// in a world: its cells, without its layers' offsets), from their top-left
// corner. Maps are drawn in the world's order: a map whose tiles reach over
// an earlier map's gets layers above that map's. A map that does not exist
// is named in Dropped and left out, as are the patterns Tiled skips.
// Throws TiledError as ImportTiledMap does for any map, past the world's
// bounds (interop/TiledWorld.h), or when no map of the world exists.
ImportResult ImportTiledWorld(const TiledWorld& world, const ImportOptions& options = {});

}  // namespace kzm::interop
