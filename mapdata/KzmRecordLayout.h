// Where the values of a .kzm record lie: the one table of offsets that the
// parser reads by and the writer writes by.
//
// A tile record is sixteen 4-byte values, little-endian, in file order. That
// order is not the record's declaration order: PropB comes before Frame, and
// PropA is not stored at all (a read leaves it at its default).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/ByteOrder.h"
#include "mapdata/TRKTile.h"

namespace kzm {

constexpr std::size_t kKzmTileBytes = 64;
// A tileset record without its image path's characters: the path's length,
// then Id, FrameWidth and FrameHeight.
constexpr std::size_t kKzmTilesetFixedBytes = 16;

// Calls visit(offset, field) for each stored field of tile (a TRKTile, const
// or not), in file order. The fields are std::int32_t or float; visit tells
// them apart by type.
template <class Tile, class Visit>
constexpr void VisitKzmTileFields(Tile& tile, Visit&& visit)
{
    visit(0, tile.TilesetId);
    visit(4, tile.PropB);
    visit(8, tile.Frame);
    visit(12, tile.X);
    visit(16, tile.Y);
    visit(20, tile.Width);
    visit(24, tile.Height);
    visit(28, tile.ScaleX);
    visit(32, tile.ScaleY);
    visit(36, tile.Layer);
    visit(40, tile.PropC);
    visit(44, tile.PropD);
    visit(48, tile.PropE);
    visit(52, tile.PropF);
    visit(56, tile.PropG);
    visit(60, tile.PropH);
    static_assert(60 + 4 == kKzmTileBytes, "the last field ends the record");
}

// The stored fields of tile from the kKzmTileBytes at record; PropA is left
// as it is.
inline void LoadKzmTile(const std::uint8_t* record, TRKTile& tile)
{
    VisitKzmTileFields(tile, [record](std::size_t at, auto& field) {
        field = BitCast<std::remove_reference_t<decltype(field)>>(LoadLittle32(record + at));
    });
}

inline void StoreKzmTile(std::uint8_t* record, const TRKTile& tile)
{
    VisitKzmTileFields(tile, [record](std::size_t at, const auto& field) {
        StoreLittle32(record + at, BitCast<std::uint32_t>(field));
    });
}

}  // namespace kzm
