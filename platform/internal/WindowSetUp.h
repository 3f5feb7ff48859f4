// What opening a display in a window takes, for the test bed's display and
// the viewer's window alike: the window's place, SDL's video subsystem held
// while the window is open, and the renderer with its fallbacks.
//
// Internal to platform/: it includes SDL.
#pragma once

#include <SDL.h>

namespace kzm {

// Where a window's client area goes on the desktop.
constexpr int kWindowLeft = 32;
constexpr int kWindowTop = 32;

// One window display's hold on SDL's video subsystem: taken when the window
// is made, let go when it is closed. SDL counts the holds, so the video
// subsystem stops only when no display holds it.
class VideoHold {
public:
    // Sets the platform's hints and starts the subsystem; false, with SDL's
    // reason in SDL_GetError(), when it cannot start. Taking a hold already
    // taken changes nothing.
    [[nodiscard]] bool Take();
    void Release();

private:
    bool Held = false;
};

// The window's renderer: accelerated with vertical sync, else the software
// renderer with vertical sync, else without it. Null, with SDL's reason in
// SDL_GetError(), when not even that can be made.
[[nodiscard]] SDL_Renderer* CreateWindowRenderer(SDL_Window* window);

}  // namespace kzm
