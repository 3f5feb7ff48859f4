// A window as the target of the drawing calls: SDL's renderer, with each
// image's frames in textures (platform/internal/ImageTextures.h).
#include <cstdint>

#include "platform/Display.h"
#include "platform/internal/DisplayContext.h"
#include "platform/internal/ImageTextures.h"

namespace kzm {

namespace {

SDL_BlendMode SdlBlendMode(int mode)
{
    // kBlendSolid copies without blending, and every other mode, kBlendMask among them, blends by
    // alpha.
    return mode == kBlendSolid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

}  // namespace

DisplayContext::DisplayContext(SDL_Window* window, SDL_Renderer* renderer, int width, int height,
                               WhenReplaced whenReplaced)
    : Window(window),
      Renderer(renderer),
      OnReplaced(whenReplaced),
      Life(std::make_shared<RendererLife>(RendererLife{renderer}))
{
    Width = width;
    Height = height;
    SDL_RendererInfo info;
    // When the query fails, both maxima stay 0, meaning no limit.
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        MaxTextureWidth = info.max_texture_width;
        MaxTextureHeight = info.max_texture_height;
    }
}

DisplayContext::~DisplayContext()
{
    // Stops this context being the drawing target before its renderer and window are destroyed.
    DeactivateTarget(this);
    // Every texture cache sees the renderer gone before it is: none of them
    // destroys a texture of a destroyed renderer.
    Life.reset();
    SDL_DestroyRenderer(Renderer);
    SDL_DestroyWindow(Window);
}

DisplayContext* ActiveDisplay()
{
    // Null when the active target is some other kind of target, such as an offscreen display.
    return dynamic_cast<DisplayContext*>(ActiveTarget());
}

void ActivateDisplay(DisplayContext* display)
{
    // A null viewport covers the whole window.
    SDL_RenderSetViewport(display->Renderer, nullptr);
    ActivateTarget(display);
    // Both buffers start black.
    SDL_RenderPresent(display->Renderer);
    SDL_RenderClear(display->Renderer);
}

void DisplayContext::Clear(Colour colour)
{
    SDL_SetRenderDrawColor(Renderer, colour.Red, colour.Green, colour.Blue, colour.Alpha);
    SDL_RenderClear(Renderer);
}

void DisplayContext::FillRects(std::span<const PixelRect> rects, Colour colour)
{
    // Fills always blend, so the colour's alpha decides coverage, and an alpha of 255 paints
    // solid.
    SDL_SetRenderDrawBlendMode(Renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(Renderer, colour.Red, colour.Green, colour.Blue, colour.Alpha);
    for (const PixelRect& rect : rects) {
        const SDL_Rect sdl{rect.X, rect.Y, rect.Width, rect.Height};
        SDL_RenderFillRect(Renderer, &sdl);
    }
}

void DisplayContext::DrawQuad(const QuadDraw& quad)
{
    ImageTextures* textures = ImageTextures::For(*quad.Source, *this);
    if (!textures)
        return;
    SDL_Rect source;
    // The third argument tells Frame whether the draw is a mask, and source comes back as the
    // frame's place within the texture.
    SDL_Texture* texture = textures->Frame(*quad.Source, quad.Frame, quad.Blend == kBlendMask, source);
    if (!texture)
        return;
    // Part is relative to the frame: a frame at (64, 0) with Part (8, 8, 16, 16) reads (72, 8, 16,
    // 16).
    source.x += quad.Part.X;
    source.y += quad.Part.Y;
    source.w = quad.Part.Width;
    source.h = quad.Part.Height;
    const SDL_FRect target{static_cast<float>(quad.X), static_cast<float>(quad.Y), static_cast<float>(quad.Width),
                           static_cast<float>(quad.Height)};
    SDL_SetTextureBlendMode(texture, SdlBlendMode(quad.Blend));
    // The scale mode is set on each draw because a texture serves many draws. Until a nearest draw
    // happens, linear draws leave the mode as it was created.
    if (!quad.Linear) {
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        NearestUsed = true;
    } else if (NearestUsed) {
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    if (!quad.FlipX && !quad.FlipY) {
        SDL_RenderCopyF(Renderer, texture, &source, &target);
        return;
    }
    // Flipped draws go through the extended copy with no rotation and the default centre.
    const int flip = (quad.FlipX ? SDL_FLIP_HORIZONTAL : 0) | (quad.FlipY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(Renderer, texture, &source, &target, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void DisplayContext::Present(int sync)
{
    // Any nonzero sync counts as 1. Sync changes only when SDL accepts the switch, so a failed
    // switch is tried again on the next present.
    const int wanted = sync != 0 ? 1 : 0;
    if (wanted != Sync && SDL_RenderSetVSync(Renderer, wanted) == 0)
        Sync = wanted;
    SDL_RenderPresent(Renderer);
}

void DisplayContext::Replaced()
{
    // The test bed's display closes; the viewer's and a game's window stay
    // open, drawing nothing, until closed.
    if (OnReplaced == WhenReplaced::Close)
        CloseDisplay();
}

}  // namespace kzm
