/*
 * Holds SDL's video subsystem at most once per VideoHold and makes a window's renderer, falling
 * back to software drawing.
 */
#include "platform/internal/WindowSetUp.h"

#include "platform/internal/Application.h"

namespace kzm {

bool VideoHold::Take()
{
    // Held keeps Take and Release paired: a second Take does not count again, so one Release
    // quits.
    if (Held)
        return true;
    SetSdlHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    Held = true;
    return true;
}

void VideoHold::Release()
{
    if (!Held)
        return;
    Held = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window)
{
    // Tries accelerated with vertical sync, then software with sync, then software without it;
    // null only when all three fail.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

}  // namespace kzm
