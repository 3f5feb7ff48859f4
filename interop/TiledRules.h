// What each field of a Tiled map, tileset, layer and object means, decided
// once for TMX and JSON alike: both readers walk their own syntax and hand
// each element's fields (interop/TiledFields.h) to these functions, so a map
// and its twin in the other syntax read to the same TiledMap, or are refused
// with the same words.
//
// What stays with each reader is what only its syntax has: XML's <data> and
// <tile> children and pictures embedded in <image><data>; JSON's "type"
// strings, arrays and older forms (properties as an object, tiles keyed by
// id); which child or member holds a list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "interop/TiledFields.h"
#include "interop/TiledMap.h"
#include "interop/TiledRead.h"

namespace kzm::interop {

// The map's own fields: orientation, render order, stagger, hexagon side,
// infinite, size, tile size, background, properties. TiledError past the
// bounds, or for a finite map of more cells than a layer may hold.
void ReadMapFields(const TiledFields& fields, TiledMap& map);

// A tileset as a map or template lists it: its first gid.
std::uint32_t ReadFirstGid(const TiledFields& fields);
// A tileset that names its own file reads it from there (relative to the
// naming file) and is then complete: true. False for one that holds its
// fields itself.
bool ReadTilesetSource(const TiledFields& fields, TiledTileset& tileset, ReadContext& context);
// A tileset's name, tile size, spacing, margin and object alignment.
void ReadTilesetFields(const TiledFields& fields, TiledTileset& tileset);
// Its tile offset, from the element or member that holds x and y.
void ReadTileOffset(const TiledFields& offset, TiledTileset& tileset);
// A tile's id.
int ReadTileId(const TiledFields& tile);
// The next frame of the tile's animation: its tile id and its duration in
// milliseconds (absent: 0, as Tiled reads it). TiledError for a negative
// duration, or past kMaxAnimationFrames frames in the animation.
void AddFrame(TiledTile& tile, const TiledFields& frame);
// Adds a tile; TiledError past kMaxTilesetTiles in the tileset.
void AddTile(TiledTileset& tileset, TiledTile tile, const TiledFields& fields);
// Once every tile is in: tiles sorted by id, sizes checked.
void FinishTileset(TiledTileset& tileset);

// A picture file named by the source field, resolved against the naming
// file, with the colour the trans field shows as transparent; none when the
// source is absent or empty.
std::optional<TiledImage> ReadImageFile(const TiledFields& fields, const char* source, const char* trans);
// The transparent colour alone (0xRRGGBB), for a picture the file embeds.
std::optional<std::uint32_t> ReadTrans(const TiledFields& fields, const char* trans);

// Fields every layer has (name, visible, opacity, tint, offsets, parallax,
// properties) and those of its kind: an object layer's draw order, an image
// layer's repeat. layer.Type is set before.
void ReadLayerFields(const TiledFields& fields, TiledLayer& layer);
// TiledError for a group nested deeper than kMaxLayerDepth.
void CheckGroupDepth(const TiledFields& group, int depth);
// A finite map's tile layer covers the map: its rectangle set and its cells
// charged to the map's total. The number of cells its data must hold.
std::size_t StartFiniteLayer(const TiledFields& fields, TiledLayer& layer, const TiledMap& map, ReadContext& context);
// An infinite layer's chunk: its rectangle, its cells charged. The number of
// cells its data must hold.
std::size_t ReadChunkFields(const TiledFields& fields, TiledChunk& chunk, ReadContext& context);

// A tile id with its flip bits: a whole number from 0 to 4294967295. Of a
// field (absent: 0), or of one entry of a list the element holds.
std::uint32_t ReadGid(const TiledFields& fields, const char* name);
std::uint32_t ReadGid(const FieldValue& entry, const TiledFields& holder);

// One object, over its template's when it names one, with its kind from what
// it carries. ownTileset: what its gid counts from (-1 for the map's
// tilesets, or a template's own).
TiledObject ReadObject(const TiledFields& fields, ReadContext& context, int ownTileset);
// The object's own properties over the template's: same names replaced, new ones added.
void OverrideProperties(Properties& properties, const Properties& own);

}  // namespace kzm::interop
