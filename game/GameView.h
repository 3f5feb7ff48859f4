// A game's view of its map: an engine set up on the map in one call, and a
// camera that follows a point of the map and stops at the map's edges.
//
//   GameView view(map, window.Width(), window.Height());
//   // each frame:
//   view.Follow(player.X, player.Y);   // the player mid-screen, the map's edges held
//   view.Advance(window.FrameMs());    // the map's tile animations
//   view.Draw();                       // or DrawLayer, layer by layer, to draw between them
//
// The engine draws the map's own tile list (a tile added to the map's level
// later is drawn too) through a viewport of the whole screen, scrolled so
// that the camera's corner is at the screen's top-left: a tile lands at its
// X and Y minus the camera's. Each draw leaves the drawing state as a game
// expects it (alpha blending, scale 1 x 1), whatever the last tile set.
#pragma once

#include <cstdint>

#include "game/GameMap.h"
#include "game/MapTiles.h"
#include "render/TMapEngine.h"

namespace kzm {

class GameView {
public:
    // The map must outlive the view. A screen size below 1 counts as 1.
    GameView(const GameMap& map, int width, int height);

    // The screen changed size (the window was resized); the camera stays
    // put but for the edges.
    void Resize(int width, int height);
    // Puts the map point (x, y) mid-screen, as far as the map's grid
    // allows: the camera stops where the screen would show past the grid's
    // edge, and centres a grid smaller than the screen.
    void Follow(double x, double y);
    // The map point at the screen's top-left corner, in whole pixels.
    std::int32_t Left() const { return CameraX; }
    std::int32_t Top() const { return CameraY; }
    // Where a box of the map lands on the screen.
    MapBox OnScreen(const MapBox& box) const;

    // Moves the map's tile animations on by ms milliseconds.
    void Advance(std::int64_t ms);
    // Every layer, lowest first; or one layer, for a game that draws its
    // own things between them.
    void Draw();
    void DrawLayer(std::int32_t layer);

    // The engine, for what the view does not cover.
    TMapEngine& Engine() { return Map; }

private:
    const GameMap& Source;
    TMapEngine Map;
    int Width = 1, Height = 1;
    std::int32_t CameraX = 0, CameraY = 0;
    double FollowX = 0, FollowY = 0;

    void Aim();
};

}  // namespace kzm
