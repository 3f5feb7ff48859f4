// A map drawn through the game's view on the offscreen display: set up in
// one call, the camera following a point and never showing past the map.
#include "game/GameView.h"

#include <gtest/gtest.h>

#include "platform/Display.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/MapFixtures.h"

namespace kzm {
namespace {

// A 4 x 3 grid of 32-pixel cells, 128 x 96 pixels, each column in its own
// colour: red, green, blue, white from the left.
GameMap ColumnsMap()
{
    Ref<TRKLevel> level = test::GridLevel(4, 3, 1);
    auto tileset = std::static_pointer_cast<TRKTileset>(level->GetTilesets()->Entries().front());
    tileset->Image = test::SolidFrames(32, 32, {test::kRed, test::kGreen, test::kBlue, test::kWhite});
    tileset->FrameCount = 4;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            level->AddTile(test::MakeTile(column * 32, row * 32, column));
    return GameMap{level, nullptr, {}, nullptr};
}

test::Rgba Pixel(const OffscreenDisplay& display, int x, int y)
{
    return test::PixelAt(display.ReadPixels(), display.Width(), x, y);
}

TEST(GameView, FollowsAPointWithinTheMapsEdges)
{
    const GameMap map = ColumnsMap();
    OffscreenDisplay display(64, 48);
    GameView view(map, 64, 48);
    EXPECT_EQ(view.Bounds().Right, 128);
    EXPECT_EQ(view.Bounds().Bottom, 96);

    view.Follow(1000, 1000);  // far past the bottom-right corner
    view.Draw();
    EXPECT_EQ(Pixel(display, 0, 0), test::kBlue);
    EXPECT_EQ(Pixel(display, 63, 47), test::kWhite);

    ClearFrame();
    view.Follow(70, 40);  // inside: centred, the origin at (38, 16)
    view.Draw();
    EXPECT_EQ(Pixel(display, 25, 10), test::kGreen);  // map x 63
    EXPECT_EQ(Pixel(display, 26, 10), test::kBlue);   // map x 64

    // Layer by layer, as a game that draws between them does: the same
    // picture from the layer that holds the tiles, nothing from another.
    ClearFrame();
    view.DrawLayer(1);
    EXPECT_EQ(Pixel(display, 26, 10), test::kBlack);
    view.DrawLayer(0);
    EXPECT_EQ(Pixel(display, 25, 10), test::kGreen);
    EXPECT_EQ(Pixel(display, 26, 10), test::kBlue);
}

TEST(GameView, AMapSmallerThanTheDisplayIsCentred)
{
    const GameMap map = ColumnsMap();
    OffscreenDisplay display(200, 100);
    GameView view(map, 64, 48);
    view.SetSize(200, 100);
    view.Follow(0, 0);
    view.Draw();
    // The origin at (-36, -2): the map from display x 36 and y 2.
    EXPECT_EQ(Pixel(display, 35, 50), test::kBlack);
    EXPECT_EQ(Pixel(display, 36, 50), test::kRed);
    EXPECT_EQ(Pixel(display, 163, 50), test::kWhite);
    EXPECT_EQ(Pixel(display, 164, 50), test::kBlack);
    EXPECT_EQ(Pixel(display, 100, 1), test::kBlack);
    EXPECT_EQ(Pixel(display, 100, 2), test::kBlue);
}

}  // namespace
}  // namespace kzm
