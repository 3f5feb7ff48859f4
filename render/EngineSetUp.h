// An engine set up on a loaded level, as a map load does it: the world map's
// LoadMap, the whole-map picture and the viewer all go through here.
//
// Error policy: nothing here guards. The set-up throws when a level has no
// dimensions record; a failure midway leaves the steps already done.
#pragma once

#include <cstdint>

#include "mapdata/TRKLevel.h"
#include "render/TMapEngine.h"

namespace kzm {

// A view rectangle in screen pixels.
struct ViewRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
};

// Sets the engine up on the level: map size (rows first), the view, the
// level's own two lists (the very objects, not copies: what is added to the
// level later is drawn) and its layer count, in that order and unchecked.
void SetUpEngine(TMapEngine& engine, TRKLevel& level, const ViewRect& view);

}  // namespace kzm
