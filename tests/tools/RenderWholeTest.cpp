// kzm render --whole: the whole map into an RGBA PNG, its options and errors.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "image/Image.h"
#include "image/internal/PngCodec.h"
#include "mapdata/KzmWriter.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/MapFixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/RunTool.h"
#include "tests/tools/WrittenPng.h"

namespace kzm {
namespace {

using test::kBlue;
using test::kClear;
using test::kGreen;
using test::kRed;
using test::MakeTile;
using test::Rgba;

// A 4 x 3 grid of 32-pixel cells: red at (0, 0), green on layer 1 at
// (32, 32), blue on layer 0 under it, and one tile left of the grid.
Ref<TRKLevel> Level()
{
    Ref<TRKLevel> level = test::GridLevel(4, 3, 2);
    level->AddTile(MakeTile(0, 0, 0));
    level->AddTile(MakeTile(32, 32, 1, 1));
    level->AddTile(MakeTile(32, 32, 2, 0));
    level->AddTile(MakeTile(-32, 64, 0));
    return level;
}

std::vector<std::uint8_t> TilesetPng()
{
    std::vector<std::uint8_t> rgba;
    // The frame index x / 32 picks the colour, so frame 0 is red, 1 green and 2 blue, and
    // MakeTile's third argument selects among them.
    const Rgba colours[] = {kRed, kGreen, kBlue};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 96; ++x) {
            const Rgba c = colours[x / 32];
            rgba.insert(rgba.end(), {c.R, c.G, c.B, 255});
        }
    // Three opaque 32 x 32 frames side by side in a 96 x 32 strip.
    return EncodePng(96, 32, rgba, false);
}

using Picture = test::WrittenPng;

class KzmRenderWhole : public testing::Test {
protected:
    KzmRenderWhole()
    {
        // The map and its tileset picture resource0.png lie side by side in the temporary folder,
        // where the tool looks for pictures beside the map.
        EXPECT_TRUE(WriteKzmFile(Map, *Level()));
        Dir.Write("resource0.png", TilesetPng());
    }
    test::ToolRun Run(const std::string& options)
    {
        // The paths are single-quoted for the shell; each test's options follow --whole.
        return test::RunKzm("render '" + Map + "' -o '" + Out + "' --whole " + options);
    }
    test::TempDir Dir;
    const std::string Map = Dir.File("world.kzm");
    const std::string Out = Dir.File("whole.png");
};

TEST_F(KzmRenderWhole, DrawsTheGridWithTransparencyWhereNoTileIs)
{
    const test::ToolRun run = Run("");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const Picture p = test::ReadWrittenPng(Out);
    ASSERT_EQ(p.Width, 128);
    ASSERT_EQ(p.Height, 96);
    EXPECT_EQ(p.ColourType, 6);  // RGBA
    EXPECT_EQ(p.At(0, 0), kRed);
    // Layer 1's green is drawn over layer 0's blue at the same cell.
    EXPECT_EQ(p.At(40, 40), kGreen);
    // Column 3 of the grid (x 96 to 127) holds no tile, so it stays transparent.
    EXPECT_EQ(p.At(100, 10), kClear);
}

// An import that one picture cannot hold numbers its tilesets' pictures on
// (resource1.png...): each one beside the map goes to its tileset.
TEST_F(KzmRenderWhole, AttachesTheNumberedPicturesBesideTheMap)
{
    auto level = Level();
    auto second = std::make_shared<TRKTileset>();
    second->Id = 1;
    second->FrameWidth = second->FrameHeight = 32;
    level->AddTileset(second);
    // This tile fills x 96 to 127, the column the first test found clear, so green there shows
    // that resource1.png was attached to the second tileset.
    level->AddTile(MakeTile(96, 0, 0, 0, 1));
    ASSERT_TRUE(WriteKzmFile(Map, *level));
    std::vector<std::uint8_t> green;
    for (int k = 0; k < 32 * 32; ++k)
        green.insert(green.end(), {kGreen.R, kGreen.G, kGreen.B, 255});
    Dir.Write("resource1.png", EncodePng(32, 32, green, false));
    const test::ToolRun run = Run("");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const Picture p = test::ReadWrittenPng(Out);
    EXPECT_EQ(p.At(0, 0), kRed);
    EXPECT_EQ(p.At(100, 10), kGreen);
}

TEST_F(KzmRenderWhole, OptionsScaleFitHideAndFill)
{
    struct Case {
        const char* Options;
        int Width, Height;
        int X, Y;
        Rgba Expected;
    };
    // Worked cases: scale 0.5 gives 64 x 48, and picture (20, 20) is map (40, 40), green; tilesize
    // 64 doubles the 32-pixel cells to 256 x 192, so (70, 70) is map (35, 35); --size 64 wins over
    // --scale 3 and gives 64 x 48; --show-layer 1 drops layer 0's red at (0, 0); --fit-tiles
    // bounds x from -32 to 64 and y from 0 to 96, so the off-grid red tile lands at (0, 64).
    const Case cases[] = {
        {"--scale 0.5 --no-smoothing", 64, 48, 20, 20, kGreen},
        {"--tilesize 64", 256, 192, 70, 70, kGreen},
        {"--size 64 --scale 3", 64, 48, 20, 20, kGreen},
        {"--hide-layer 1", 128, 96, 40, 40, kBlue},
        {"--show-layer 1", 128, 96, 0, 0, kClear},
        {"--fit-tiles", 96, 96, 0, 64, kRed},
        {"--background 0a141e", 128, 96, 100, 10, Rgba{10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        const test::ToolRun run = Run(c.Options);
        ASSERT_EQ(run.Status, 0) << c.Options << ": " << run.Err;
        const Picture p = test::ReadWrittenPng(Out);
        EXPECT_EQ(p.Width, c.Width) << c.Options;
        EXPECT_EQ(p.Height, c.Height) << c.Options;
        EXPECT_EQ(p.At(c.X, c.Y), c.Expected) << c.Options;
    }
}

TEST_F(KzmRenderWhole, UsageErrorsExitWithTwoAndWriteNothing)
{
    // Each value is out of range or malformed: a scale must be above 0 and at most 16, and a size
    // must be a single number from 1 to 32768.
    const char* wrong[] = {"--scale 0",    "--scale 16.5",   "--size 0",         "--size 32769",
                           "--size 10,10", "--tilesize 0",   "--background red", "--background 12345",
                           "--scroll 1,2", "--view 0,0,1,1", "--tilesize 600"};  // a scale of 600 / 32, above 16
    for (const char* options : wrong) {
        const test::ToolRun run = Run(options);
        EXPECT_EQ(run.Status, 2) << options << ": " << run.Err;
        // A usage error must be caught before anything is written.
        EXPECT_FALSE(std::filesystem::exists(Out)) << options;
    }
    // Options of the whole picture without --whole.
    for (const char* options : {"--scale 2", "--fit-tiles", "--hide-layer 0", "--size 512"}) {
        const test::ToolRun run = test::RunKzm("render '" + Map + "' -o '" + Out + "' " + options);
        EXPECT_EQ(run.Status, 2) << options << ": " << run.Err;
    }
}

TEST_F(KzmRenderWhole, APictureOverTheLimitIsAUsageErrorNamingIt)
{
    auto wide = Level();
    // The error message must name the 32768-pixel limit that the width exceeds.
    wide->Dimensions->Columns = 1100;  // 35,200 pixels
    ASSERT_TRUE(WriteKzmFile(Map, *wide));
    const test::ToolRun over = Run("");
    EXPECT_EQ(over.Status, 2) << over.Err;
    EXPECT_NE(over.Err.find("32768"), std::string::npos) << over.Err;
    EXPECT_FALSE(std::filesystem::exists(Out));
}

// A map that cannot be read, one with nothing to draw, and a picture that
// cannot be written: status 1 and no file, partial or whole.
TEST_F(KzmRenderWhole, FailuresExitWithOneAndLeaveNoFile)
{
    // A map file that does not exist fails with status 1, not as a usage error.
    EXPECT_EQ(test::RunKzm("render '" + Dir.File("missing.kzm") + "' -o '" + Out + "' --whole").Status, 1);
    const test::ToolRun folder =
        test::RunKzm("render '" + Map + "' -o '" + Dir.File("no/such/folder/whole.png") + "' --whole");
    EXPECT_EQ(folder.Status, 1);
    EXPECT_NE(folder.Err.find("kzm render: cannot write"), std::string::npos) << folder.Err;
    auto empty = Level();
    // With no columns the grid is empty and there is nothing to draw, but the tiles are still in
    // the map.
    empty->Dimensions->Columns = 0;
    ASSERT_TRUE(WriteKzmFile(Map, *empty));
    const test::ToolRun nothing = Run("");
    EXPECT_EQ(nothing.Status, 1);
    EXPECT_NE(nothing.Err.find("grid is empty"), std::string::npos) << nothing.Err;
    // --fit-tiles bounds the picture by the tiles rather than the grid, so it succeeds even though
    // the grid is empty.
    EXPECT_EQ(Run("--fit-tiles").Status, 0);  // the tiles are there all the same
    // Once the one successful picture is removed, only the map and resource0.png may remain; any
    // other file would be something a failed run left behind.
    std::filesystem::remove(Out);
    for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
        EXPECT_EQ(entry.path().extension(), entry.path().filename() == "resource0.png" ? ".png" : ".kzm")
            << entry.path();
}

}  // namespace
}  // namespace kzm
