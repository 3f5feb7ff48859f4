// What the window's source files share: an open window with its SDL
// renderer, as the target of draw/'s drawing calls.
//
// Internal to platform/: it includes SDL, so nothing outside this folder may
// include it.
#pragma once

#include <memory>

#include <SDL.h>

#include "draw/internal/DrawTarget.h"

namespace kzm {

// Lives exactly as long as its renderer. Textures made for a renderer hold a
// weak reference to its life and destroy themselves only while it lasts:
// SDL frees a renderer's textures together with the renderer, and destroying
// one afterwards would touch freed memory.
struct RendererLife {
    SDL_Renderer* Renderer = nullptr;
};

// What happens to a window when an offscreen display takes the drawing.
enum class WhenReplaced { Close, StayOpen };

class DisplayContext final : public DrawTarget {
public:
    // Takes ownership of the window and of its renderer.
    DisplayContext(SDL_Window* window, SDL_Renderer* renderer, int width, int height, WhenReplaced whenReplaced);
    ~DisplayContext() override;
    DisplayContext(const DisplayContext&) = delete;
    DisplayContext& operator=(const DisplayContext&) = delete;

    void Clear(Colour colour) override;
    void FillRects(std::span<const PixelRect> rects, Colour colour) override;
    void DrawQuad(const QuadDraw& quad) override;
    void Present(int sync) override;
    void Replaced() override;

    SDL_Window* const Window;
    SDL_Renderer* const Renderer;
    const WhenReplaced OnReplaced;
    // The largest texture the renderer accepts; 0 means no limit.
    int MaxTextureWidth = 0;
    int MaxTextureHeight = 0;
    int Sync = 1;                        // whether presents wait for the vertical retrace
    std::shared_ptr<RendererLife> Life;  // let go only when the renderer goes
    // Once a frame has been drawn unsmoothed, its texture may still sample
    // the nearest texel: smoothed draws then set linear filtering back each
    // time.
    bool NearestUsed = false;
};

// The window that drawing goes to, or null when none is (an offscreen
// display may be).
DisplayContext* ActiveDisplay();
// Makes the window the drawing target, clears its front and back buffer to
// black and sets the drawing state to its defaults (see ActivateTarget).
void ActivateDisplay(DisplayContext* display);

}  // namespace kzm
