// The display a game or the test bed shows: a window or exclusive full
// screen, drawn with the calls of draw/Display.h.
#pragma once

#include "core/Object.h"
#include "draw/Display.h"

namespace kzm {

// Opens the display, closing one already open (the window of
// platform/ViewerWindow.h too). depth 0: a window whose client
// area is width x height at (32, 32), titled with the application title.
// Any other depth: exclusive full screen at that depth (else 32, else 24 bits
// per pixel), refresh rate nearest hertz, pointer moved to the centre. Both
// buffers start black and the drawing state at its defaults
// (masked blending, scale 1 x 1). Where the display cannot be made, a line
// naming the failing step goes to standard output and the process ends with
// status 0; the result is then never seen.
// Linear filtering, double buffering and vertical sync are always on. SDL's
// signal handlers are turned off, so Ctrl+C still ends the program. An exit
// handler, registered on the first call, closes the display.
Ref<Object> OpenDisplay(int width, int height, int depth, int hertz, int flags);
// The textures made for the display go with it; an image drawn on a later
// display gets new ones.
void CloseDisplay();

}  // namespace kzm
