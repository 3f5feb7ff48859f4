#include "game/GameView.h"

#include "draw/Display.h"
#include "render/EngineSetUp.h"

namespace kzm {

namespace {

ViewRect GridBounds(TRKLevel& level)
{
    const Ref<TRKMapDimensions> dimensions = level.GetDimensions();
    // Within 32 bits: LoadGameMap refuses a grid whose size in pixels is not.
    return ViewRect{0, 0, dimensions->Columns * dimensions->TileWidth, dimensions->Rows * dimensions->TileHeight};
}

}  // namespace

GameView::GameView(const GameMap& map, int width, int height)
    : Level(map.Level), MapBounds(GridBounds(*map.Level)), Width(width), Height(height)
{
    SetUpEngine(MapEngine, *Level, ViewRect{0, 0, width, height});
    MapEngine.SetAnimations(map.Animations);
}

void GameView::SetSize(int width, int height)
{
    Width = width;
    Height = height;
}

void GameView::Follow(double x, double y)
{
    MapCamera.Follow(x, y, Width, Height, MapBounds);
}

void GameView::Draw()
{
    Aim();
    MapEngine.Draw();
    SetDrawScale(1.0f, 1.0f);
}

void GameView::DrawLayer(std::int32_t layer)
{
    Aim();
    MapEngine.DrawLayer(layer);
    SetDrawScale(1.0f, 1.0f);
}

void GameView::Aim()
{
    AimAt(MapEngine, AreaSeen(MapCamera, Width, Height), MapCamera);
    // Later tiles cover earlier ones through their transparent pixels,
    // whatever blending the game used in between.
    SetBlendMode(kBlendAlpha);
}

}  // namespace kzm
