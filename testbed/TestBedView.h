// What the test bed draws, in one place: its display size and view
// rectangle, and one frame's drawing. `kzm render`, the benchmarks and the
// draw fuzz target draw through here; the program's own frame (RunFrame in
// app/) reads its input between the blend mode and the drawing, and
// otherwise makes the same two calls, so that a picture `kzm render` saves is
// what the window shows. The scroll starts where the world map's offsets
// start (render/ScrollOffsets.h).
//
// The test bed's own settings, not the engine's: a game links the engine
// without them, and they are not installed.
//
// Error policy: nothing here guards; the frame lets the engine's failures
// pass.
#pragma once

#include <cstdint>

#include "render/EngineSetUp.h"

namespace kzm {

class TWorldMap;

// The display the test bed opens, in pixels.
inline constexpr std::int32_t kTestBedWidth = 800;
inline constexpr std::int32_t kTestBedHeight = 600;

// The test bed's view: from (100, 100) to the display's right and bottom
// edges. Tiles are culled against it and the map origin sits at its
// left-top corner, shifted by the scroll.
inline constexpr ViewRect kTestBedView{100, 100, kTestBedWidth, kTestBedHeight};

// One frame's drawing as the test bed's loop does it: alpha blending, then
// the world map at the global scroll offsets. It draws over whatever the
// back buffer holds: a display just opened is black, and the loop clears
// after each present; a caller drawing several frames clears between them.
void DrawTestBedFrame(TWorldMap& world);

}  // namespace kzm
