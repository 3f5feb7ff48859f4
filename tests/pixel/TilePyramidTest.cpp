// A tile pyramid drawn in pieces: its deepest tiles are the whole-map
// picture of the grid cut into tiles, wherever pieces and bands cut the
// map; bands without tiles are not drawn or walked; problems are values.
#include "render/TilePyramid.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ImageFixtures.h"
#include "tests/support/MapFixtures.h"

namespace kzm {
namespace {

using test::kClear;
using test::MakeTile;
using test::Rgba;

using Place = std::tuple<int, std::int64_t, std::int64_t>;  // zoom, x, y

// A grid of columns x rows cells of 32 pixels over four frames of 32 x 32,
// each a gradient of its own so that a pixel out of place shows; frame 3
// has a transparent hole.
Ref<TRKLevel> Level(int columns, int rows)
{
    Ref<TRKLevel> level = test::GridLevel(columns, rows, 2);
    const Ref<TRKTileset> tileset = FindTileset(*level->Tilesets, 0);
    tileset->Image = test::SolidFrames(32, 32, {kClear, kClear, kClear, kClear});
    for (int frame = 0; frame < 4; ++frame)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool hole = frame == 3 && x >= 8 && x < 24 && y >= 8 && y < 24;
                test::SetFramePixel(*tileset->Image, frame, x, y,
                                    hole ? kClear
                                         : Rgba{static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8),
                                                static_cast<std::uint8_t>(frame * 80), 255});
            }
    tileset->FrameCount = 4;
    return level;
}

// The pyramid's tiles, gathered from the threads that hand them on.
struct Drawn {
    std::map<Place, std::vector<std::uint8_t>> Tiles;
    PictureProblem Problem;
};

Drawn DrawPyramid(const TilePyramid& pyramid)
{
    Drawn drawn;
    std::mutex lock;
    drawn.Problem = pyramid.Draw([&](PyramidTile tile) {
        const std::lock_guard<std::mutex> hold(lock);
        drawn.Tiles[{tile.Zoom, tile.X, tile.Y}] = std::move(tile.Rgba);
        return true;
    });
    return drawn;
}

// The whole-map picture of the grid, as one picture.
std::vector<std::uint8_t> WholePicture(TRKLevel& level, const WholeMapOptions& options, int& width)
{
    const WholeMapPicture picture(level, options);
    EXPECT_FALSE(picture.Problem());
    width = picture.Width();
    std::vector<std::uint8_t> pixels;
    EXPECT_FALSE(picture.Draw([&](std::span<const std::uint8_t> row) {
        pixels.insert(pixels.end(), row.begin(), row.end());
        return true;
    }));
    return pixels;
}

// Every deepest tile against the whole picture cut at the same place (past
// the grid, transparent); a tile absent where the cut is all transparent.
void ExpectDeepestTilesCutFrom(const Drawn& drawn, const TilePyramid& pyramid, const std::vector<std::uint8_t>& whole,
                               int width)
{
    const int zoom = pyramid.DeepestZoom();
    const std::int64_t height = pyramid.Height();
    for (std::int64_t ty = 0; ty * kPyramidTileSide < height; ++ty)
        for (std::int64_t tx = 0; tx * kPyramidTileSide < width; ++tx) {
            std::vector<std::uint8_t> cut(kPyramidTileBytes);
            for (int y = 0; y < kPyramidTileSide && ty * kPyramidTileSide + y < height; ++y)
                for (int x = 0; x < kPyramidTileSide && tx * kPyramidTileSide + x < width; ++x) {
                    const std::size_t from =
                        (static_cast<std::size_t>(ty * kPyramidTileSide + y) * width + tx * kPyramidTileSide + x) * 4;
                    std::copy_n(whole.begin() + static_cast<std::ptrdiff_t>(from), 4,
                                cut.begin() + (static_cast<std::ptrdiff_t>(y) * kPyramidTileSide + x) * 4);
                }
            const auto found = drawn.Tiles.find({zoom, tx, ty});
            if (IsTransparent(cut)) {
                EXPECT_EQ(found, drawn.Tiles.end()) << "tile " << tx << ", " << ty << " holds nothing";
                continue;
            }
            ASSERT_NE(found, drawn.Tiles.end()) << "tile " << tx << ", " << ty;
            EXPECT_TRUE(found->second == cut) << "tile " << tx << ", " << ty;
        }
}

// A grid of 6 x 4 tiles, its last column and row of tiles only 32 pixels in
// it, drawn in pieces of 2 x 1 tiles: a tile scaled 8 times reaches into a
// piece from further than the engine's cull margin; a mirrored one; one
// past the grid's right edge.
TEST(TilePyramid, PiecesJoinIntoTheWholePicture)
{
    auto level = Level(41, 25);  // 1312 x 800 pixels
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 41; ++x)
            if ((x * 7 + y * 3) % 5 != 0)
                level->AddTile(MakeTile(x * 32, y * 32, (x + y) % 4, 0));
    auto big = MakeTile(300, 200, 3, 1);
    big->ScaleX = big->ScaleY = 8.0f;  // 300 to 556: into the piece from 512
    level->AddTile(big);
    auto mirrored = MakeTile(700, 260, 1, 1);
    mirrored->ScaleX = -2.0f;
    level->AddTile(mirrored);
    level->AddTile(MakeTile(1300, 500, 2, 1));
    for (const bool smoothing : {true, false}) {
        const WholeMapOptions options{.Smoothing = smoothing, .BandPixels = 2 * 256 * 256};
        const TilePyramid pyramid(*level, options);
        ASSERT_FALSE(pyramid.Problem());
        EXPECT_EQ(pyramid.DeepestZoom(), 3);
        const Drawn drawn = DrawPyramid(pyramid);
        ASSERT_FALSE(drawn.Problem);
        int width = 0;
        const std::vector<std::uint8_t> whole = WholePicture(*level, {.Smoothing = smoothing}, width);
        ExpectDeepestTilesCutFrom(drawn, pyramid, whole, width);
        EXPECT_EQ(drawn.Tiles.count({0, 0, 0}), 1u);
    }
}

// Walks that count themselves: the plan's, then one for each band that holds
// a tile, shared by that band's pieces.
TEST(TilePyramid, OnlyBandsWithTilesAreDrawnEachFromOneWalk)
{
    auto level = Level(2000, 2000);  // 64,000 pixels a side: past any one picture
    level->AddTile(MakeTile(10, 10, 0, 0));
    level->AddTile(MakeTile(63960, 30000, 1, 0));
    level->AddTile(MakeTile(40000, 63968, 2, 1));
    int walks = 0;
    const TilePyramid pyramid(*level, {}, [&](const TileVisit& visit) {
        ++walks;
        for (const Ref<Object>& entry : level->Tiles->Entries())
            visit(*As<TRKTile>(entry));
        return true;
    });
    ASSERT_FALSE(pyramid.Problem());
    EXPECT_EQ(walks, 1);
    EXPECT_EQ(pyramid.DeepestZoom(), 8);
    const Drawn drawn = DrawPyramid(pyramid);
    ASSERT_FALSE(drawn.Problem);
    EXPECT_EQ(walks, 4);
    const auto pixel = [&](const Place& place, int x, int y) {
        const auto found = drawn.Tiles.find(place);
        return found == drawn.Tiles.end() ? Rgba{1, 2, 3, 4} : test::PixelAt(found->second, kPyramidTileSide, x, y);
    };
    EXPECT_EQ(pixel({8, 0, 0}, 10, 10), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel({8, 249, 117}, 63960 % 256 + 5, 30000 % 256 + 6), (Rgba{40, 48, 80, 255}));
    EXPECT_EQ(pixel({8, 156, 249}, 40000 % 256, 63968 % 256), (Rgba{0, 0, 160, 255}));
    EXPECT_EQ(drawn.Tiles.size(), 3u * 9u - 2u) << "a tile a zoom each, the three meeting only in zoom 0";
    EXPECT_EQ(drawn.Tiles.count({0, 0, 0}), 1u);
}

// A background fills the grid: every tile of it is drawn, opaque, and the
// last ones transparent past the grid.
TEST(TilePyramid, ABackgroundFillsEveryTileOfTheGrid)
{
    auto level = Level(9, 17);  // 288 x 544 pixels: 2 x 3 tiles
    level->AddTile(MakeTile(0, 0, 0, 0));
    const TilePyramid pyramid(*level, {.Background = std::array<std::uint8_t, 3>{10, 20, 30}});
    const Drawn drawn = DrawPyramid(pyramid);
    ASSERT_FALSE(drawn.Problem);
    for (std::int64_t y = 0; y < 3; ++y)
        for (std::int64_t x = 0; x < 2; ++x)
            ASSERT_EQ(drawn.Tiles.count({2, x, y}), 1u) << x << ", " << y;
    const auto& corner = drawn.Tiles.at({2, 1, 2});
    EXPECT_EQ(test::PixelAt(corner, kPyramidTileSide, 31, 31), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(test::PixelAt(corner, kPyramidTileSide, 32, 0), kClear);
    EXPECT_EQ(test::PixelAt(corner, kPyramidTileSide, 0, 32), kClear);
}

// More tiles in a band than one walk keeps: each piece walks them again,
// with the same pixels.
TEST(TilePyramid, ABandOfMoreTilesThanAreKeptIsWalkedForEachPiece)
{
    auto level = Level(16, 16);  // 512 x 512: pieces of one tile
    for (int i = 0; i < 270000; ++i) {
        auto dot = MakeTile((i * 37) % 509, (i * 53) % 250, i % 4, i % 2);
        dot->ScaleX = dot->ScaleY = 1.0f / 32;  // a pixel each
        level->AddTile(dot);
    }
    const TilePyramid pyramid(*level, {.BandPixels = 256 * 256});
    const Drawn drawn = DrawPyramid(pyramid);
    ASSERT_FALSE(drawn.Problem);
    int width = 0;
    const std::vector<std::uint8_t> whole = WholePicture(*level, {}, width);
    ExpectDeepestTilesCutFrom(drawn, pyramid, whole, width);
}

TEST(TilePyramid, ProblemsAreValues)
{
    using Kind = PictureProblem::Kind;
    EXPECT_EQ(TilePyramid(*Level(0, 5), {}).Problem().What, Kind::EmptyGrid);
    EXPECT_EQ(TilePyramid(*Level(70000000, 1), {}).Problem().What, Kind::MapBeyondPositions);
    EXPECT_EQ(TilePyramid(*Level(4, 4), {}, [](const TileVisit&) { return false; }).Problem().What,
              Kind::TilesUnreadable);

    auto level = Level(20, 20);
    for (int i = 0; i < 400; ++i)
        level->AddTile(MakeTile(i % 20 * 32, i / 20 * 32, i % 4, 0));
    const TilePyramid pyramid(*level, {});
    int taken = 0;
    std::mutex lock;
    EXPECT_EQ(pyramid
                  .Draw([&](PyramidTile) {
                      const std::lock_guard<std::mutex> hold(lock);
                      return ++taken < 3;
                  })
                  .What,
              Kind::TileRefused);
}

}  // namespace
}  // namespace kzm
