// The kit's view: the camera follows and stops at the grid's edges, the
// engine draws each tile at its place less the camera's corner, and a draw
// leaves the drawing state as a game expects it.
#include "game/GameView.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Display.h"
#include "tests/support/MapFixtures.h"

namespace kzm {
namespace {

struct Recorder : DrawSink {
    std::vector<std::pair<float, float>> Scales, Frames;
    void SetDrawScale(float x, float y) override { Scales.emplace_back(x, y); }
    void DrawImageFrame(const Image*, float x, float y, int) override { Frames.emplace_back(x, y); }
};

GameMap GridMap(int columns, int rows)
{
    Ref<TRKLevel> level = test::GridLevel(columns, rows, 1);  // cells of 32 x 32
    level->AddTile(test::MakeTile(320, 64));
    Ref<TRKTileset> tileset = FindTileset(*level->GetTilesets(), 0);
    tileset->Image = std::make_shared<Image>();
    tileset->Image->FrameWidth = tileset->Image->FrameHeight = 32;
    tileset->Image->FrameCount = 1;
    GameMap map{level, nullptr, {}, nullptr};
    map.Tiles = std::make_shared<const MapTiles>(*level);
    return map;
}

TEST(GameViewTest, TheCameraFollowsWithinTheGrid)
{
    const GameMap map = GridMap(64, 64);  // 2048 x 2048 pixels
    GameView view(map, 800, 600);
    const struct {
        double X, Y;
        int Left, Top;
    } cases[] = {{1000, 1000, 600, 700}, {10, 10, 0, 0}, {2040, 2040, 1248, 1448}, {401.5, 300, 1, 0}};
    for (const auto& c : cases) {
        view.Follow(c.X, c.Y);
        EXPECT_EQ(view.Left(), c.Left) << c.X;
        EXPECT_EQ(view.Top(), c.Top) << c.Y;
    }
    // A grid smaller than the screen sits mid-screen.
    const GameMap small = GridMap(10, 5);  // 320 x 160
    GameView centred(small, 800, 600);
    centred.Follow(0, 0);
    EXPECT_EQ(centred.Left(), -240);
    EXPECT_EQ(centred.Top(), -220);
    EXPECT_EQ(centred.OnScreen({0, 0, 32, 32}), (MapBox{240, 220, 272, 252}));
}

TEST(GameViewTest, TilesLandLessTheCameraAndTheScaleIsLeftAtOne)
{
    const GameMap map = GridMap(64, 64);
    GameView view(map, 800, 600);
    view.Follow(1000, 1000);
    Recorder recorder;
    DrawSink* before = SetDrawSink(&recorder);
    view.Draw();
    view.DrawLayer(0);
    SetDrawSink(before);
    EXPECT_TRUE(recorder.Frames.empty());  // the one tile, at (320, 64), is off screen
    view.Follow(0, 0);
    SetDrawSink(&recorder);
    view.Draw();
    SetDrawSink(before);
    ASSERT_EQ(recorder.Frames.size(), 1u);
    EXPECT_EQ(recorder.Frames[0], (std::pair<float, float>{320, 64}));
    ASSERT_FALSE(recorder.Scales.empty());
    EXPECT_EQ(recorder.Scales.back(), (std::pair<float, float>{1, 1}));
}

}  // namespace
}  // namespace kzm
