// Animated maps against Tiled's own picture at a moment: the whole-map
// picture of the import at ms milliseconds equals tmxrasterizer's
// --advance-animations ms pixel for pixel, as the stills do, in every
// orientation. The moments fall inside frames, exactly on the ends of frames
// (where Tiled still shows the frame that ends) and just past them, and past
// whole loops.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/interop/InteropSupport.h"
#include "tests/support/TestFiles.h"

namespace kzm::test {
namespace {

constexpr std::uint32_t H = 0x80000000u, V = 0x40000000u, D = 0x20000000u;

// tiles.png, 4 x 2 tiles of 16 x 16 (gids 1 to 8): tile 0 shows tiles 1, 2,
// 3 for 100 ms each; tile 4 shows 5, 6 and itself for 50, 150 and 70 ms;
// tile 6 starts as tile 0 does, on tile 1, and goes on to 4 every 30 ms;
// tile 7 shows 3 for 60 ms and then itself for good. A collection (gids 9
// and 10) of two 8 x 30 pictures, taller than a cell, the first animated.
const std::string kTilesets =
    R"(<tileset firstgid="1" name="tiles" tilewidth="16" tileheight="16" tilecount="8" columns="4">
  <image source="tiles.png" width="64" height="32"/>
  <tile id="0"><animation><frame tileid="1" duration="100"/><frame tileid="2" duration="100"/><frame tileid="3" duration="100"/></animation></tile>
  <tile id="4"><animation><frame tileid="5" duration="50"/><frame tileid="6" duration="150"/><frame tileid="4" duration="70"/></animation></tile>
  <tile id="6"><animation><frame tileid="1" duration="30"/><frame tileid="4" duration="30"/></animation></tile>
  <tile id="7"><animation><frame tileid="3" duration="60"/><frame tileid="7" duration="0"/></animation></tile>
 </tileset>
 <tileset firstgid="9" name="tall" tilewidth="8" tileheight="30" tilecount="2" columns="0">
  <tile id="0"><image width="8" height="30" source="c3.png"/><animation><frame tileid="0" duration="80"/><frame tileid="1" duration="80"/></animation></tile>
  <tile id="1"><image width="8" height="30" source="c4.png"/></tile>
 </tileset>)";

// Animated tiles in every flip, beside static tiles that show the pictures
// their frames show (gid 2 is tile 0's first frame, and tile 6's), and empty
// cells.
const std::vector<std::uint32_t> kCells = {1,  2, 5,         8,     9, 1 | H, 5 | V, 1 | D, 0, 5 | H | V | D,
                                           10, 3, 1 | H | V, 8 | D, 7};

struct Case {
    std::string Name;
    std::string Orientation;  // the map element's orientation attributes
    int Columns = 0, Rows = 0;
    int TileWidth = 0, TileHeight = 0;
    std::string LayerAttributes{};  // opacity and tint of the layers
    int Tolerance = 0;              // the painter rounds opacity and tint its own way
    // On a hexagonal map Tiled turns an anti-diagonally flipped tile by 60
    // degrees, which no import draws: its cells leave that flip out.
    bool Hexagonal = false;
};

// Named in failures by its row, not its bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.Name;
}

std::string Map(const Case& c)
{
    std::string csv;
    for (int y = 0; y < c.Rows; ++y)
        for (int x = 0; x < c.Columns; ++x)
            csv += (csv.empty() ? "" : ",") +
                   std::to_string(kCells[(x * 5 + y * 3) % kCells.size()] & (c.Hexagonal ? ~D : ~0u));
    const auto number = [](int value) { return "\"" + std::to_string(value) + "\""; };
    // Tile objects, animated and flipped, and one that is static.
    const std::string objects = "<objectgroup name=\"o\"" + c.LayerAttributes + ">" +
                                R"(<object id="1" gid="1" x="5" y="40" width="16" height="16"/>)" +
                                R"(<object id="2" gid=")" + std::to_string(5 | H) +
                                R"(" x="30" y="28" width="16" height="16"/>)" + R"(<object id="3" gid=")" +
                                std::to_string(9 | V) + R"(" x="12" y="50" width="8" height="30"/>)" +
                                R"(<object id="4" gid="6" x="40" y="50" width="16" height="16"/>)" + "</objectgroup>";
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" )" +
           c.Orientation + " renderorder=\"right-down\" width=" + number(c.Columns) + " height=" + number(c.Rows) +
           " tilewidth=" + number(c.TileWidth) + " tileheight=" + number(c.TileHeight) + " infinite=\"0\">\n" +
           kTilesets + "\n <layer name=\"ground\" width=" + number(c.Columns) + " height=" + number(c.Rows) +
           c.LayerAttributes + R"(><data encoding="csv">)" + csv + "</data></layer>\n" + objects + "\n</map>\n";
}

std::vector<Case> Cases()
{
    const std::string hexagonal = R"(orientation="hexagonal" staggeraxis="x" staggerindex="odd" hexsidelength="8")";
    return {
        {"Orthogonal", R"(orientation="orthogonal")", 6, 5, 16, 16},
        {"OrthogonalFadedAndTinted", R"(orientation="orthogonal")", 6, 5, 16, 16,
         R"( opacity="0.6" tintcolor="#c0ff80")", 3},
        {"Isometric", R"(orientation="isometric")", 5, 5, 32, 16},
        {"Staggered", R"(orientation="staggered" staggeraxis="y" staggerindex="even")", 5, 6, 32, 16},
        {"Hexagonal", hexagonal, 5, 4, 24, 16, "", 0, true},
    };
}

// The moments: inside first frames, on the ends of frames and just past
// them, on and past the ends of whole loops (tile 0's is 300 ms, tile 4's
// 270, tile 6's 60, the collection's 160), and long after.
const std::int64_t kMoments[] = {0, 30, 50, 51, 60, 61, 100, 101, 160, 161, 270, 271, 300, 301, 1234};

class AnimationsMatchTiled : public ::testing::TestWithParam<Case> {};

TEST_P(AnimationsMatchTiled, ThePictureAtEachMomentEqualsTileds)
{
    const Case& c = GetParam();
    TempDir dir;
    dir.Write("tiles.png", TilesetPng(4, 2, 16, 16));
    dir.Write("c3.png", MarkedPng(8, 30, 3));
    dir.Write("c4.png", MarkedPng(8, 30, 4));
    const std::string source = WriteText(dir, "m.tmx", Map(c));
    const ToolRun run = Import(source, dir.File("out"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err.find("animated"), std::string::npos) << run.Err;

    for (const std::int64_t ms : kMoments) {
        const Picture ours = RenderWholeAt(dir.File("out/NewWorld.kzm"), ms);
        const Picture tiled = Rasterize(source, "--advance-animations " + std::to_string(ms));
        const PictureDifference difference = Compare(ours, tiled, c.Tolerance);
        ASSERT_TRUE(difference.SameSize) << ms << " ms: " << ours.Width << " x " << ours.Height << " against Tiled's "
                                         << tiled.Width << " x " << tiled.Height;
        EXPECT_EQ(difference.Pixels, 0) << ms << " ms: largest difference " << difference.Largest;
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, AnimationsMatchTiled, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace kzm::test
