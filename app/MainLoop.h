// The program's life after start-up: the dialog, the display, the map, and
// the frame loop until Escape.
#pragma once

#include <cstdint>

namespace kzm {

// The map into World, with the display open: loads "NewWorld.kzm" from the
// working directory (a failure shows "Unable to load mapfile!"), then
// attaches "resource0.png" to tileset 0 and hides the pointer. Sets Running
// from the load and answers it.
std::uint8_t LoadWorld();

// Opens the display the dialog's answer asks for, GraphicsWidth x
// GraphicsHeight at 60 Hz: 1 a window, 2 full screen at GraphicsDepth bits
// per pixel. Any other answer opens nothing and gives false.
bool OpenChosenDisplay(std::int32_t choice);

// Asks for the display mode (ending the process on Quit), opens the
// 800 x 600 display, loads "NewWorld.kzm" and attaches "resource0.png" to
// tileset 0, both from the working directory, then runs one frame per
// display refresh until Escape is hit; that frame still completes. A map
// that does not load shows "Unable to load mapfile!" and returns without
// drawing. Returns 0.
std::int32_t MainLoop();

// One frame of that loop, in this order: alpha blending, Escape (clears
// Running; the frame goes on), the scroll input, the world map drawn,
// presented with vertical sync, the back buffer cleared, pending messages
// handled. Wherever frames are driven from outside (a browser's animation
// callback), this is the frame they run, while Running is 1.
void RunFrame();

}  // namespace kzm
