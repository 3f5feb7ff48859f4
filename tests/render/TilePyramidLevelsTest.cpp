// The levels of a tile pyramid: every tile above the 2 x 2 average of the
// four below it (against a plain reference of the stated rounding), zoom 0
// one tile, empty tiles left out, rows finished as they come.
#include "render/TilePyramidLevels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/PyramidReference.h"

namespace kzm {
namespace {

using Pixel = test::PyramidPixel;
using test::AverageOfFour;
using Place = std::tuple<int, std::int64_t, std::int64_t>;  // zoom, x, y

Pixel PixelOf(const std::vector<std::uint8_t>& rgba, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * kPyramidTileSide + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

void SetPixel(std::vector<std::uint8_t>& rgba, int x, int y, const Pixel& pixel)
{
    const std::size_t at = (static_cast<std::size_t>(y) * kPyramidTileSide + x) * 4;
    std::copy(pixel.begin(), pixel.end(), rgba.begin() + static_cast<std::ptrdiff_t>(at));
}

// Every tile the levels hand on, and in which order.
struct Collected {
    std::map<Place, std::vector<std::uint8_t>> Tiles;
    std::vector<Place> Order;
    int Duplicates = 0;
    PyramidTileSink Sink()
    {
        return [this](PyramidTile tile) {
            const Place place{tile.Zoom, tile.X, tile.Y};
            Duplicates += Tiles.count(place) > 0 ? 1 : 0;
            Order.push_back(place);
            Tiles[place] = std::move(tile.Rgba);
            return true;
        };
    }
    std::size_t CountAt(int zoom) const
    {
        std::size_t count = 0;
        for (const auto& [place, rgba] : Tiles)
            count += std::get<0>(place) == zoom ? 1 : 0;
        return count;
    }
};

TEST(TilePyramidLevels, DeepestZoomCoversTheSideAtScaleOne)
{
    const struct {
        std::int64_t Width, Height;
        int Zoom;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {256, 256, 0}, {257, 1, 1}, {512, 513, 2}, {34336, 31776, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(DeepestZoom(c.Width, c.Height), c.Zoom) << c.Width << " x " << c.Height;
}

// One tile below zoom 0, filled with a 2 x 2 pattern, averages to a quarter
// of zoom 0 filled with one pixel; the other three quarters, missing, stay
// transparent.
TEST(TilePyramidLevels, RoundsAsStated)
{
    constexpr Pixel kClear{0, 0, 0, 0};
    const struct {
        const char* Name;
        Pixel P0, P1, P2, P3, Expected;
    } cases[] = {
        {"opaque: the plain mean",
         {0, 10, 255, 255},
         {0, 11, 255, 255},
         {1, 11, 0, 255},
         {1, 11, 0, 255},
         {1, 11, 128, 255}},  // 0.5 and 10.75 and 127.5 round up
        {"opaque: a quarter rounds down",
         {0, 0, 0, 255},
         {0, 0, 0, 255},
         {0, 0, 0, 255},
         {1, 1, 1, 255},
         {0, 0, 0, 255}},
        {"one opaque pixel among clear ones keeps its colour",
         {255, 40, 0, 255},
         kClear,
         kClear,
         kClear,
         {255, 40, 0, 64}},  // alpha 63.75
        {"weighted by alpha", {255, 0, 0, 255}, {0, 0, 255, 85}, kClear, kClear, {191, 0, 64, 85}},
        {"alpha that rounds to nothing leaves nothing", {200, 100, 50, 1}, kClear, kClear, kClear, kClear},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> child(kPyramidTileBytes);
        for (int y = 0; y < kPyramidTileSide; ++y)
            for (int x = 0; x < kPyramidTileSide; ++x)
                SetPixel(child, x, y, y % 2 == 0 ? (x % 2 == 0 ? c.P0 : c.P1) : (x % 2 == 0 ? c.P2 : c.P3));
        EXPECT_EQ(AverageOfFour(c.P0, c.P1, c.P2, c.P3), c.Expected) << c.Name << ": the reference";
        Collected got;
        PyramidLevels levels(1, got.Sink());
        ASSERT_TRUE(levels.Add(0, 0, child));
        ASSERT_TRUE(levels.Finish());
        const auto top = got.Tiles.find({0, 0, 0});
        if (c.Expected == kClear) {
            EXPECT_EQ(top, got.Tiles.end()) << c.Name << ": a tile that averages to nothing is left out";
            continue;
        }
        ASSERT_NE(top, got.Tiles.end()) << c.Name;
        EXPECT_EQ(PixelOf(top->second, 0, 0), c.Expected) << c.Name;
        EXPECT_EQ(PixelOf(top->second, 127, 127), c.Expected) << c.Name;
        EXPECT_EQ(PixelOf(top->second, 128, 0), kClear) << c.Name << ": the missing tile to its right";
        EXPECT_EQ(PixelOf(top->second, 0, 128), kClear) << c.Name << ": the missing tile below";
    }
}

// Random deepest tiles over a grid of odd size (5 x 3 tiles under a
// pyramid of 8 x 8), some missing, some wholly transparent, given as a
// tool's bands give them: two pieces side by side, each two rows high.
class RandomPyramid : public testing::Test {
protected:
    static constexpr int kDeepest = 3;
    static constexpr int kAcross = 5;
    static constexpr int kDown = 3;

    RandomPyramid()
    {
        std::mt19937 random(27);
        for (int y = 0; y < kDown; ++y)
            for (int x = 0; x < kAcross; ++x) {
                const unsigned kind = random() % 6;
                if (kind == 0)
                    continue;  // missing
                std::vector<std::uint8_t> rgba(kPyramidTileBytes);
                if (kind > 1)  // kind 1: given, but wholly transparent
                    for (std::size_t i = 0; i < rgba.size(); i += 4) {
                        // Mostly opaque or clear, as maps are, with some of every alpha.
                        const unsigned pick = random() % 8;
                        rgba[i + 3] = pick < 4 ? 255 : pick < 6 ? 0 : static_cast<std::uint8_t>(random());
                        for (int c = 0; c < 3; ++c)
                            rgba[i + c] = rgba[i + 3] == 0 ? 0 : static_cast<std::uint8_t>(random());
                    }
                Given[{x, y}] = std::move(rgba);
            }
    }

    void Build(PyramidLevels& levels)
    {
        for (int band = 0; band * 2 < kDown; ++band) {
            ASSERT_TRUE(levels.FinishRowsAbove(band * 2));
            for (const auto& [first, last] : {std::pair{0, 2}, std::pair{3, 4}})
                for (int y = band * 2; y < std::min(kDown, band * 2 + 2); ++y)
                    for (int x = first; x <= last; ++x) {
                        if (const auto tile = Given.find({x, y}); tile != Given.end()) {
                            ASSERT_TRUE(levels.Add(x, y, tile->second));
                        }
                    }
        }
        ASSERT_TRUE(levels.Finish());
    }

    std::map<std::pair<int, int>, std::vector<std::uint8_t>> Given;
};

TEST_F(RandomPyramid, EveryTileAboveIsTheAverageOfTheFourBelow)
{
    Collected got;
    PyramidLevels levels(kDeepest, got.Sink());
    Build(levels);
    EXPECT_EQ(got.Duplicates, 0);

    // The deepest zoom: the tiles given, as given, less the transparent one.
    for (const auto& [place, rgba] : Given) {
        const auto found = got.Tiles.find({kDeepest, place.first, place.second});
        if (IsTransparent(rgba)) {
            EXPECT_EQ(found, got.Tiles.end()) << "a transparent tile is left out";
        } else {
            ASSERT_NE(found, got.Tiles.end());
            EXPECT_EQ(found->second, rgba);
        }
    }
    EXPECT_EQ(got.CountAt(kDeepest),
              static_cast<std::size_t>(
                  std::count_if(Given.begin(), Given.end(), [](const auto& g) { return !IsTransparent(g.second); })));

    // Each zoom above, place by place, against the reference average.
    for (int zoom = kDeepest - 1; zoom >= 0; --zoom)
        for (std::int64_t y = 0; y < (1 << zoom); ++y)
            for (std::int64_t x = 0; x < (1 << zoom); ++x) {
                const auto child = [&](std::int64_t cx, std::int64_t cy) -> const std::vector<std::uint8_t>* {
                    const auto found = got.Tiles.find({zoom + 1, cx, cy});
                    return found == got.Tiles.end() ? nullptr : &found->second;
                };
                const std::vector<std::uint8_t> expected =
                    test::ParentOfFour({child(2 * x, 2 * y), child(2 * x + 1, 2 * y), child(2 * x, 2 * y + 1),
                                        child(2 * x + 1, 2 * y + 1)});
                const auto found = got.Tiles.find({zoom, x, y});
                if (IsTransparent(expected)) {
                    EXPECT_EQ(found, got.Tiles.end()) << "zoom " << zoom << " (" << x << ", " << y << ")";
                    continue;
                }
                ASSERT_NE(found, got.Tiles.end()) << "zoom " << zoom << " (" << x << ", " << y << ")";
                EXPECT_TRUE(found->second == expected) << "zoom " << zoom << " (" << x << ", " << y << ")";
            }
    EXPECT_EQ(got.CountAt(0), 1u);
    // The grid's 5 x 3 tiles shrink to 3 x 2, then 2 x 1, then one.
    EXPECT_LE(got.CountAt(2), 6u);
    EXPECT_LE(got.CountAt(1), 2u);
}

// Each tile above is handed on once the rows below it are finished, before
// the pyramid is: a zoom holds only the rows still being fed.
TEST(TilePyramidLevels, TilesAboveLeaveAsSoonAsTheirRowsAreFinished)
{
    Collected got;
    PyramidLevels levels(3, got.Sink());
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            ASSERT_TRUE(levels.Add(x, y, std::vector<std::uint8_t>(kPyramidTileBytes, 255)));
    EXPECT_EQ(got.CountAt(2), 0u) << "rows 0 and 1 are not finished yet";
    ASSERT_TRUE(levels.FinishRowsAbove(2));
    EXPECT_EQ(got.CountAt(2), 2u) << "row 0 of zoom 2, made of rows 0 and 1";
    EXPECT_EQ(got.CountAt(1), 0u) << "needs rows 2 and 3 as well";
    ASSERT_TRUE(levels.FinishRowsAbove(4));
    EXPECT_EQ(got.CountAt(1), 1u);
    EXPECT_EQ(got.CountAt(0), 0u) << "needs rows 4 to 7";
    // Children before their parent, always.
    const auto at = [&](const Place& place) { return std::find(got.Order.begin(), got.Order.end(), place); };
    EXPECT_LT(at({3, 3, 1}), at({2, 1, 0}));
    EXPECT_LT(at({2, 1, 0}), at({1, 0, 0}));
}

TEST(TilePyramidLevels, ASinkThatRefusesStopsThePyramid)
{
    int taken = 0;
    PyramidLevels levels(1, [&taken](PyramidTile) { return ++taken < 2; });
    const std::vector<std::uint8_t> opaque(kPyramidTileBytes, 255);
    EXPECT_TRUE(levels.Add(0, 0, opaque));
    EXPECT_FALSE(levels.Add(1, 0, opaque));
    EXPECT_FALSE(levels.Add(0, 1, opaque));
    EXPECT_FALSE(levels.Finish());
    EXPECT_EQ(taken, 2) << "nothing after the refusal, not even zoom 0";
}

}  // namespace
}  // namespace kzm
