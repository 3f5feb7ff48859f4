// What the .kzm format cannot hold, carried after a map's last section: the
// project's additions (tile animations first).
//
// The block begins with eight bytes whose first three are not "KZM", so the
// map reader, which ends a read at the first header that does not match,
// stops right there: a file with additions reads exactly as the same file
// without them, with every reader of the format. Layout, all integers
// little-endian int32:
//
//   magic       89 4B 5A 41 0D 0A 1A 0A  ("\x89KZA\r\n\x1a\n")
//   version     1
//   chunks      each: a four-letter tag, a byte length, that many bytes;
//               unknown tags are skipped, so later additions stay readable
//               by this reader
//
// Chunk "ANIM": a count of animations, then for each its TilesetId, its
// still Frame, a count of frames (1 to kMaxAnimationFrames) and each frame's
// Frame and DurationMs (0 or more).
//
// Chunk "GAME": the map's game data (mapdata/MapGameData.h), after "ANIM".
// Strings are a byte length and that many bytes of UTF-8; numbers with a
// fraction are 8-byte IEEE doubles, little-endian, and must be finite;
// flags are int32 0 or 1; a list is its count, then its entries. In order:
// the map's properties, its layers, its tilesets. A property is its Name,
// Type and Value. A layer is its Layer, Name, Kind (0 tiles, 1 objects,
// 2 image), Visible, properties and objects. An object is its Id, Name,
// Class, Shape (0 rectangle, 1 ellipse, 2 point, 3 polygon, 4 polyline,
// 5 tile, 6 text), X, Y, Width, Height, Rotation (doubles), Visible, points
// (each X and Y, doubles), Gid (its 32 bits), Text and properties. A tileset is
// its Name, FirstGid (its 32 bits) and properties. The lists are bounded
// below.
//
// Error policy: the bytes may come from anyone. Every count and length is
// checked against what remains and against the bounds below before anything
// is allocated; a block that breaks them is refused with the reason, never
// read in part. Bytes that do not begin with the magic are no additions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/String.h"
#include "mapdata/MapGameData.h"
#include "mapdata/TileAnimations.h"

namespace kzm {

inline constexpr std::uint8_t kKzmAdditionsMagic[8] = {0x89, 'K', 'Z', 'A', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::int32_t kKzmAdditionsVersion = 1;
// The largest additions read, the most animations and the most frames of one.
constexpr std::int64_t kMaxAdditionsBytes = std::int64_t{64} << 20;
constexpr std::int32_t kMaxAnimations = 1 << 20;
constexpr std::int32_t kMaxAnimationFrames = 4096;
// The game data's bounds: its layers and tilesets, one layer's objects, one
// object's points, one holder's properties, and one string's bytes.
constexpr std::int32_t kMaxGameLayers = 1 << 16;
constexpr std::int32_t kMaxGameTilesets = 1 << 16;
constexpr std::int32_t kMaxGameObjects = 1 << 22;
constexpr std::int32_t kMaxGamePoints = 1 << 20;
constexpr std::int32_t kMaxGameProperties = 1 << 16;
constexpr std::int32_t kMaxGameText = 1 << 24;

struct KzmAdditions {
    Ref<TileAnimations> Animations = std::make_shared<TileAnimations>();
    Ref<MapGameData> Game = std::make_shared<MapGameData>();

    bool Empty() const { return Animations->Empty() && Game->Empty(); }
};

// The block's bytes, magic first; nothing when there is nothing to add.
std::vector<std::uint8_t> EncodeKzmAdditions(const KzmAdditions& additions);
// Their length, without making them: for a writer that must stay within
// kMaxAdditionsBytes, or the reader refuses the block.
std::int64_t EncodedKzmAdditionsSize(const KzmAdditions& additions);

// Why the reader would refuse these additions: a list or a string longer
// than the bounds above allow, or more than kMaxAdditionsBytes in all (a
// phrase such as "a layer of objects of 5000000, more than 4194304");
// empty when they read back whole. For a writer to check before it writes.
std::string KzmAdditionsBeyondBounds(const KzmAdditions& additions);

// What bytes (those after a map's last section) hold: no value when they do
// not begin with the magic; the additions, or the reason they are refused.
struct AdditionsRead {
    KzmAdditions Additions;
    std::string Failure;  // empty when read
};
std::optional<AdditionsRead> DecodeKzmAdditions(std::span<const std::uint8_t> bytes);

// The additions of the map file at path, found where its sections end (the
// SectionsEnd of a parse of that file, mapdata/KzmParser.h): no value when
// the file has none there, the reason when the file cannot be read again.
std::optional<AdditionsRead> ReadKzmAdditions(const std::filesystem::path& path, std::int64_t sectionsEnd);

// The additions of a map file read whole (TKZMReader::Read, which keeps no
// note of where its sections end): its sections are parsed once more, in a
// window of the file, keeping no record and printing nothing, to find their
// end; as above from there. A parse that fails gives its reason.
std::optional<AdditionsRead> ReadKzmAdditions(const String& path);

}  // namespace kzm
