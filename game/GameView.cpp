#include "game/GameView.h"

#include <algorithm>
#include <cmath>

#include "platform/Display.h"
#include "render/EngineSetUp.h"

namespace kzm {

namespace {

// The camera's corner on one axis: point mid-screen, within the grid from
// low to high where the screen (size pixels) allows; a grid smaller than the
// screen centred.
std::int32_t Clamp(double point, double low, double high, int size)
{
    const double corner =
        high - low <= size ? (low + high - size) / 2 : std::clamp(point - size / 2.0, low, high - size);
    // Far inside 32 bits: the kit's bounds keep a grid below 2^31 pixels.
    return static_cast<std::int32_t>(std::floor(corner));
}

}  // namespace

GameView::GameView(const GameMap& map, int width, int height) : Source(map)
{
    SetUpEngine(Map, *map.Level, {0, 0, 1, 1});
    if (map.Animations)
        Map.SetAnimations(map.Animations);
    Resize(width, height);
}

void GameView::Resize(int width, int height)
{
    Width = std::max(1, width);
    Height = std::max(1, height);
    Map.SetViewport(0, 0, Width, Height);
    Aim();
}

void GameView::Follow(double x, double y)
{
    if (std::isfinite(x) && std::isfinite(y))
        FollowX = x, FollowY = y;
    Aim();
}

void GameView::Aim()
{
    const MapBox grid = Source.Tiles ? Source.Tiles->Grid() : MapBox{};
    CameraX = Clamp(FollowX, grid.Left, grid.Right, Width);
    CameraY = Clamp(FollowY, grid.Top, grid.Bottom, Height);
    Map.SetScrollX(-CameraX);
    Map.SetScrollY(-CameraY);
}

MapBox GameView::OnScreen(const MapBox& box) const
{
    return {box.Left - CameraX, box.Top - CameraY, box.Right - CameraX, box.Bottom - CameraY};
}

void GameView::Advance(std::int64_t ms)
{
    Map.AdvanceAnimations(ms);
}

void GameView::Draw()
{
    SetBlendMode(kBlendAlpha);
    Map.Draw();
    SetDrawScale(1.0f, 1.0f);
}

void GameView::DrawLayer(std::int32_t layer)
{
    SetBlendMode(kBlendAlpha);
    Map.DrawLayer(layer);
    SetDrawScale(1.0f, 1.0f);
}

}  // namespace kzm
