// Map records for tests, with the values most tests want.
#pragma once

#include <cstdint>

#include "mapdata/TRKLevel.h"
#include "mapdata/TRKTile.h"

namespace kzm::test {

// A 32 x 32 tile at scale 1.
Ref<TRKTile> MakeTile(std::int32_t x, std::int32_t y, std::int32_t frame = 0, std::int32_t layer = 0,
                      std::int32_t tilesetId = 0);

// A level of columns x rows cells of 32 x 32 in that many layers, with one
// tileset (Id 0) of 32 x 32 frames and no tiles: tests give the tileset its
// picture (FindTileset) and add their tiles.
Ref<TRKLevel> GridLevel(std::int32_t columns, std::int32_t rows, std::int32_t layers);

}  // namespace kzm::test
