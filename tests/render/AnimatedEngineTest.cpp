// The engine with a table of tile animations: each animated tile drawn with
// its animation's frame now, where and in the order its still frame is.
#include <vector>

#include <gtest/gtest.h>

#include "render/TMapEngine.h"
#include "tests/support/MapFixtures.h"
#include "tests/support/RecordingSink.h"

namespace kzm {
namespace {

using test::FrameCall;
using test::MakeTile;

class AnimatedEngine : public testing::Test {
protected:
    AnimatedEngine()
    {
        Picture->FrameWidth = Picture->FrameHeight = 32;
        Picture->FrameCount = 8;
        auto tileset = std::make_shared<TRKTileset>();
        tileset->Image = Picture;
        Engine.AddTileset(tileset);
        Engine.SetViewport(0, 0, 800, 600);
        Engine.SetLayerCount(2);
        // Frame 1 animates 1 -> 2 -> 3, 100 ms each; frame 4 animates to a
        // frame past the image's.
        Table->Add({0, 1, {{1, 100}, {2, 100}, {3, 100}}});
        Table->Add({0, 4, {{4, 50}, {9, 50}}});
        for (const auto& tile : {MakeTile(64, 0, 1, 1), MakeTile(0, 0, 1), MakeTile(32, 0, 5), MakeTile(96, 0, 4)})
            Engine.GetTiles()->Append(tile);
    }
    std::vector<test::DrawCall> Draw()
    {
        test::RecordingSink sink;
        Engine.Draw();
        return sink.Frames();
    }
    Ref<Image> Picture = std::make_shared<Image>();
    Ref<TileAnimations> Table = std::make_shared<TileAnimations>();
    TMapEngine Engine;
};

TEST_F(AnimatedEngine, WithoutATableEveryTileShowsItsOwnFrame)
{
    Engine.SetAnimationTime(150);
    EXPECT_EQ(Draw(), (std::vector<test::DrawCall>{FrameCall(Picture, 0, 0, 1), FrameCall(Picture, 32, 0, 5),
                                                   FrameCall(Picture, 96, 0, 4), FrameCall(Picture, 64, 0, 1)}));
}

TEST_F(AnimatedEngine, EachAnimatedTileShowsItsFrameNowInItsPlaceAndOrder)
{
    Engine.SetAnimations(Table);
    EXPECT_EQ(Draw(), (std::vector<test::DrawCall>{FrameCall(Picture, 0, 0, 1), FrameCall(Picture, 32, 0, 5),
                                                   FrameCall(Picture, 96, 0, 4), FrameCall(Picture, 64, 0, 1)}));
    Engine.SetAnimationTime(175);
    // Frame 4's animation is at frame 9, which the image lacks: not drawn.
    EXPECT_EQ(Draw(), (std::vector<test::DrawCall>{FrameCall(Picture, 0, 0, 2), FrameCall(Picture, 32, 0, 5),
                                                   FrameCall(Picture, 64, 0, 2)}));
    Engine.AdvanceAnimations(100);
    EXPECT_EQ(Engine.GetAnimationTime(), 275);
    EXPECT_EQ(Draw().front(), FrameCall(Picture, 0, 0, 3));
    // The records are never written: the still frame stays the tile's.
    EXPECT_EQ(As<TRKTile>(Engine.GetTiles()->Entries()[1])->Frame, 1);
    Engine.SetAnimations(nullptr);
    EXPECT_EQ(Draw().front(), FrameCall(Picture, 0, 0, 1));
}

}  // namespace
}  // namespace kzm
