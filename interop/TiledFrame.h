// The rectangle of map pixels Tiled's picture of a map shows, as
// tmxrasterizer frames it: the grid of an import covers exactly this, so that
// `kzm render --whole` of the import frames the map as Tiled does.
//
// The picture covers the map's cells as the projection bounds them: a finite
// map's, an infinite map's content in blocks of 16 cells (one tile when it
// has none). It widens by layer offsets: every layer but a group, hidden or
// shown, empty or not, draws into the map's box moved by its offset (its
// groups' added), and the picture holds every such box, out to whole
// pixels. Nothing else widens it: tiles, tile objects and image layers that
// reach past it are cut off, and parallax factors play no part.
#pragma once

#include <cstdint>

#include "interop/TiledMap.h"
#include "interop/TiledProjection.h"

namespace kzm::interop {

// Positions stay well inside 32 bits, so that the engine's sums of position,
// size and scroll do not wrap.
constexpr std::int64_t kMaxPosition = std::int64_t{1} << 30;

// The map's cells alone, before any layer offset widens them: the box a
// world gives the map (interop/TiledWorld.h), in the projection's map pixels.
TiledProjection::Box TiledCellsFrame(const TiledMap& map, const TiledProjection& projection);

// In the projection's map pixels; TiledError for a picture reaching further
// than kMaxPosition from the map's origin, or wider or taller than that.
TiledProjection::Box TiledPictureFrame(const TiledMap& map, const TiledProjection& projection);

}  // namespace kzm::interop
