// The program's two scroll offsets, in screen pixels: every tile is drawn
// ScrollX to the right and ScrollY down of where the map origin would put
// it. They have no bounds. The program's scrolling input changes them; the
// world map hands them to its engine on every draw.
#pragma once

#include <cstdint>

namespace kzm {

// Where both start: the map's point (300, 500) at the view's left-top
// corner. The offsets are the world map's, so their start is too; the test
// bed and the tools that draw as it does start from here.
inline constexpr std::int32_t kStartScrollX = -300;
inline constexpr std::int32_t kStartScrollY = -500;

extern std::int32_t ScrollX;
extern std::int32_t ScrollY;

}  // namespace kzm
