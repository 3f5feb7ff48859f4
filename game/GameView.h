// A loaded map on the window through a camera that follows the player and
// never shows past the map's edges: the engine set up in one call.
//
//   GameView view(*load.Map, window.Width(), window.Height());
//   ... each frame:
//   view.SetSize(window.Width(), window.Height());  // the user may resize
//   view.Follow(playerX, playerY);
//   view.Advance(window.FrameMs());                 // tile animations
//   window.Clear();
//   view.Draw();                                    // the map, then...
//   window.DrawImage(*hero, playerX, playerY);      // ...in map pixels
//   ClearDisplayView();                             // back to window pixels
//   window.FillRect(8, 8, 100, 10, Colour{255, 0, 0, 255});
//   window.Present();
//
// The map's bounds are its grid: columns x tile width by rows x tile height,
// from 0, 0, the size LoadGameMap checks. Nothing here checks or throws past
// what GameMap guarantees.
#pragma once

#include <cstdint>

#include "game/GameMap.h"
#include "render/Camera.h"
#include "render/TMapEngine.h"

namespace kzm {

class GameView {
public:
    // For a map LoadGameMap gave. Sets its engine up on the map's level (render/EngineSetUp.h: the
    // level's own lists, so tiles the game adds to the level are drawn) with
    // the map's animations, for a width x height display (window pixels),
    // the camera at the map's top-left corner, zoom 1. Keeps the level.
    GameView(const GameMap& map, int width, int height);

    TMapEngine& Engine() { return MapEngine; }
    // The camera's origin and zoom; Follow moves the origin, Draw looks
    // through it as it stands.
    Camera& GetCamera() { return MapCamera; }
    // The map's grid in map pixels.
    const ViewRect& Bounds() const { return MapBounds; }

    void SetSize(int width, int height);
    // Centres the map point (x, y) on the display, kept within the map's
    // bounds (render/Camera.h Camera::Follow).
    void Follow(double x, double y);
    // Moves the tile animations on by the frame's time.
    void Advance(std::int64_t ms) { MapEngine.AdvanceAnimations(ms); }
    // Aims the engine and the display through the camera and draws the map
    // with alpha blending; or one layer, for a game that draws its own
    // things between layers (the player under the roofs). The display's view
    // stays aimed: frames and rectangles drawn afterwards land in map pixels,
    // until ClearDisplayView (platform/Display.h). The draw scale is left at
    // 1 x 1, whatever the last tile set.
    void Draw();
    void DrawLayer(std::int32_t layer);

private:
    Ref<TRKLevel> Level;
    TMapEngine MapEngine;
    Camera MapCamera;
    ViewRect MapBounds;
    int Width;
    int Height;

    void Aim();
};

}  // namespace kzm
