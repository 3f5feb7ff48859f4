// kzm import of isometric, staggered and hexagonal maps against Tiled's own
// picture: the whole-map render of the import has the size of tmxrasterizer's
// picture and equals it pixel for pixel. The tiles overlap their neighbours
// (tall and wide pictures, transparent holes), so a tile placed wrong or
// drawn out of Tiled's order shows; infinite maps show where Tiled bounds
// their content and what it cuts off.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/interop/InteropSupport.h"
#include "tests/support/TestFiles.h"

namespace kzm::test {
namespace {

struct Case {
    std::string Name;
    std::string Orientation;  // the map element's orientation attributes
    int Columns = 0, Rows = 0;
    int TileWidth = 0, TileHeight = 0;        // the map's cell
    int PictureWidth = 0, PictureHeight = 0;  // its tileset's tiles
    std::string Objects{};                    // an object group's objects, if any
    std::string Alignment{};                  // the tileset's object alignment, if any
    bool Infinite = false;                    // the cells in one chunk at kChunkX, kChunkY
    std::string Extra{};                      // more layers after the tile layer
    // Pixels that may differ: where Tiled's painter lands a half pixel its
    // own way (see docs/tiled.md).
    std::int64_t Allowed = 0;
};

// An odd column and an even row, away from the origin: the stagger counts
// from the map's cells, not the chunk's, and the content's blocks of 16 cells
// begin left of and above the chunk.
constexpr int kChunkX = -21, kChunkY = 10;

// Eight tiles in one row, gids 1 to 8; every fifth cell empty, flips now and then.
std::string Map(const Case& c)
{
    std::string csv;
    for (int y = 0; y < c.Rows; ++y)
        for (int x = 0; x < c.Columns; ++x) {
            const int k = x * 7 + y * 3;
            std::uint32_t gid = k % 5 == 4 ? 0 : 1 + k % 8;
            if (gid != 0 && k % 6 == 1)
                gid |= 0x80000000u;
            csv += (csv.empty() ? "" : ",") + std::to_string(gid);
        }
    const auto number = [](int value) { return "\"" + std::to_string(value) + "\""; };
    const std::string data = c.Infinite ? "<chunk x=" + number(kChunkX) + " y=" + number(kChunkY) +
                                              " width=" + number(c.Columns) + " height=" + number(c.Rows) + ">" + csv +
                                              "</chunk>"
                                        : csv;
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" )" +
           c.Orientation + " renderorder=\"right-down\" width=" + number(c.Columns) + " height=" + number(c.Rows) +
           " tilewidth=" + number(c.TileWidth) + " tileheight=" + number(c.TileHeight) +
           " infinite=" + number(c.Infinite ? 1 : 0) + R"(>
 <tileset firstgid="1" name="t" tilewidth=)" +
           number(c.PictureWidth) + " tileheight=" + number(c.PictureHeight) +
           (c.Alignment.empty() ? "" : " objectalignment=\"" + c.Alignment + "\"") +
           R"( tilecount="8" columns="8"><image source="t.png"/></tileset>
 <layer name="ground" width=)" +
           number(c.Columns) + " height=" + number(c.Rows) + R"(><data encoding="csv">)" + data + "</data></layer>\n" +
           (c.Objects.empty() ? "" : "<objectgroup name=\"o\">" + c.Objects + "</objectgroup>") + c.Extra + "</map>\n";
}

std::string Hexagonal(const std::string& axis, const std::string& index, int side)
{
    return R"(orientation="hexagonal" staggeraxis=")" + axis + R"(" staggerindex=")" + index + R"(" hexsidelength=")" +
           std::to_string(side) + "\"";
}

std::vector<Case> Cases()
{
    const std::string isometric = R"(orientation="isometric")";
    const std::string objects = R"(<object id="1" gid="2" x="16" y="48" width="64" height="32"/>
  <object id="2" gid="2147483651" x="70" y="20" width="64" height="32"/>
  <object id="3" gid="5" x="40" y="90" width="64" height="32"/>)";
    // The same beside an infinite map's chunk: on an isometric map, whose
    // object positions count tile heights along the cells' edges, and on the
    // others, in pixels.
    const std::string nearChunkIsometric = R"(<object id="1" gid="2" x="-640" y="384" width="64" height="32"/>
  <object id="2" gid="2147483651" x="-600" y="330" width="64" height="32"/>
  <object id="3" gid="5" x="-560" y="420" width="64" height="32"/>)";
    const std::string nearChunk = R"(<object id="1" gid="2" x="-400" y="260" width="40" height="48"/>
  <object id="2" gid="2147483651" x="-370" y="300" width="40" height="48"/>
  <object id="3" gid="5" x="-340" y="330" width="40" height="48"/>)";
    std::vector<Case> cases = {
        {"Isometric4x3", isometric, 4, 3, 64, 32, 64, 32},
        {"Isometric3x5TallTiles", isometric, 3, 5, 64, 32, 64, 96},
        {"Isometric5x4WideTiles", isometric, 5, 4, 32, 16, 48, 40},
        // Odd tile sizes put cells on half pixels.
        {"Isometric4x5OddTiles", isometric, 4, 5, 31, 17, 31, 17},
        {"IsometricTileObjects", isometric, 3, 3, 64, 32, 64, 32, objects},
        {"HexagonalTileObjects", Hexagonal("y", "odd", 16), 3, 3, 64, 32, 64, 32, objects},
        // A tileset may say which point of the picture stands on the position.
        {"IsometricObjectsCentred", isometric, 3, 3, 64, 32, 64, 32, objects, "center"},
        {"OrthogonalObjectsTopRight", R"(orientation="orthogonal")", 4, 3, 32, 32, 64, 32, objects, "topright"},
        {"StaggeredObjectsBottom", R"(orientation="staggered")", 4, 3, 32, 32, 64, 32, objects, "bottom"},
    };
    // Each stagger axis and index, odd and even map sizes, tiles of the
    // cell's size and taller.
    for (const std::string axis : {"x", "y"})
        for (const std::string index : {"odd", "even"}) {
            const std::string name = "Axis" + axis + "_" + index;
            const std::string staggered =
                R"(orientation="staggered" staggeraxis=")" + axis + R"(" staggerindex=")" + index + "\"";
            cases.push_back({"Staggered4x5" + name, staggered, 4, 5, 32, 16, 32, 16});
            cases.push_back({"Staggered5x4TallTiles" + name, staggered, 5, 4, 32, 16, 32, 48});
            cases.push_back({"Hexagonal4x5" + name, Hexagonal(axis, index, 8), 4, 5, 32, 32, 32, 32});
            cases.push_back({"Hexagonal5x4TallTiles" + name, Hexagonal(axis, index, 12), 5, 4, 28, 24, 40, 48});
            // An odd side puts columns or rows on half pixels.
            cases.push_back({"Hexagonal5x2OddSide" + name, Hexagonal(axis, index, 7), 5, 2, 32, 32, 32, 32});
            // Tiled draws an odd tile size as the even one below it.
            cases.push_back({"Hexagonal3x4OddTiles" + name, Hexagonal(axis, index, 8), 3, 4, 33, 21, 33, 21});
            // Infinite maps: a chunk across two blocks of 16 columns.
            cases.push_back({"InfiniteStaggered6x5TallTiles" + name, staggered, 6, 5, 32, 16, 32, 48, {}, {}, true});
            cases.push_back({"InfiniteHexagonal6x5TallTiles" + name,
                             Hexagonal(axis, index, 12),
                             6,
                             5,
                             28,
                             24,
                             40,
                             48,
                             nearChunk,
                             {},
                             true});
        }
    // Tiled places an infinite isometric map's picture by its blocks of 16
    // cells in a way of its own, cutting off the cells left of the top
    // corner of the blocks' diamond; the map's height counts too.
    cases.push_back({"InfiniteIsometric6x5TallTiles", isometric, 6, 5, 64, 32, 64, 96, {}, {}, true});
    // Odd tiles stand on half pixels, and there Tiled smooths a few rows
    // of some tiles where the import rounds: 14 pixels of 303,552 differ.
    cases.push_back({"InfiniteIsometric7x3OddTiles", isometric, 7, 3, 31, 17, 31, 17, {}, {}, true, {}, 14});
    cases.push_back({"InfiniteIsometricTileObjects", isometric, 6, 5, 64, 32, 64, 32, nearChunkIsometric, {}, true});
    // Layer offsets widen the picture; a repeated image layer covers it all.
    cases.push_back({"InfiniteIsometricOffsetsAndRepeats",
                     isometric,
                     6,
                     5,
                     64,
                     32,
                     64,
                     32,
                     {},
                     {},
                     true,
                     R"(<layer name="moved" width="2" height="1" offsetx="-7" offsety="5"><data encoding="csv">
  <chunk x="-18" y="12" width="2" height="1">3,4</chunk></data></layer>
 <imagelayer name="sky" repeatx="1" repeaty="1" offsetx="3.5" offsety="-2"><image source="t.png"/></imagelayer>)"});
    cases.push_back(
        {"InfiniteStaggeredOffsetsAndRepeats",
         R"(orientation="staggered" staggeraxis="x")",
         6,
         5,
         32,
         16,
         32,
         16,
         {},
         {},
         true,
         R"(<imagelayer name="band" repeatx="1" offsetx="-9" offsety="4"><image source="t.png"/></imagelayer>
 <layer name="moved" width="2" height="1" offsetx="6" offsety="-3"><data encoding="csv">
  <chunk x="40" y="-3" width="2" height="1">3,4</chunk></data></layer>)"});
    // A single cell, row and column: no stagger to add.
    cases.push_back({"Hexagonal1x1", Hexagonal("x", "odd", 8), 1, 1, 32, 32, 32, 32});
    cases.push_back({"Hexagonal1x3", Hexagonal("x", "even", 8), 1, 3, 32, 32, 32, 32});
    cases.push_back({"Staggered3x1", R"(orientation="staggered" staggeraxis="y")", 3, 1, 32, 16, 32, 16});
    return cases;
}

class OrientationsMatchTiled : public ::testing::TestWithParam<Case> {};

TEST_P(OrientationsMatchTiled, WholeRenderOfTheImportEqualsTiledsPicture)
{
    const Case& c = GetParam();
    TempDir dir;
    dir.Write("t.png", TilesetPng(8, 1, c.PictureWidth, c.PictureHeight));
    const std::string source = WriteText(dir, "m.tmx", Map(c));

    const ToolRun run = Import(source, dir.File("out"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const Picture ours = RenderWhole(dir.File("out/NewWorld.kzm"));
    const Picture tiled = Rasterize(source);
    const PictureDifference difference = Compare(ours, tiled);
    ASSERT_TRUE(difference.SameSize) << ours.Width << " x " << ours.Height << " against Tiled's " << tiled.Width
                                     << " x " << tiled.Height;
    EXPECT_LE(difference.Pixels, c.Allowed) << "largest difference " << difference.Largest;
}

INSTANTIATE_TEST_SUITE_P(Maps, OrientationsMatchTiled, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace kzm::test
