// Filled and outlined rectangles on the offscreen display: where their edges
// land, with and without a view, and how a partly transparent colour blends.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Display.h"
#include "tests/support/ImageFixtures.h"

namespace kzm {
namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 24;
constexpr Colour kYellow{255, 255, 0, 255};

// The display's pixels as a picture of characters, a row a string: '.' for
// black, 'Y' for yellow, '?' for anything else.
std::vector<std::string> Picture(const OffscreenDisplay& display)
{
    const std::vector<std::uint8_t> pixels = display.ReadPixels();
    std::vector<std::string> rows;
    for (int y = 0; y < kHeight; ++y) {
        std::string row;
        for (int x = 0; x < kWidth; ++x) {
            const test::Rgba pixel = test::PixelAt(pixels, kWidth, x, y);
            row += pixel == test::kBlack ? '.' : pixel == test::Rgba{255, 255, 0, 255} ? 'Y' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// The rows top to top + count - 1, columns left to left + 5 only.
std::vector<std::string> Corner(const std::vector<std::string>& picture, int left, int top, int count)
{
    std::vector<std::string> rows;
    for (int y = top; y < top + count; ++y)
        rows.push_back(picture[static_cast<std::size_t>(y)].substr(static_cast<std::size_t>(left), 6));
    return rows;
}

TEST(Rectangle, EdgesSnapDownToWholePixels)
{
    OffscreenDisplay display(kWidth, kHeight);
    ASSERT_TRUE(display.IsOpen());
    FillRectangle(1.5f, 1.9f, 3.0f, 2.0f, kYellow);  // x 1 to 4.5, y 1.9 to 3.9
    DrawRectangle(1.0f, 6.0f, 4.0f, 3.0f, kYellow);
    const std::vector<std::string> expected = {
        "......",  //
        ".YYY..",  //
        ".YYY..",  //
        "......",  //
        "......",  //
        "......",  //
        ".YYYY.",  //
        ".Y..Y.",  //
        ".YYYY.",  //
        "......",
    };
    EXPECT_EQ(Corner(Picture(display), 0, 0, 10), expected);
}

// A view moves and zooms a rectangle exactly as it does a frame of the same
// size: a solid image made from pixels and a filled rectangle cover the same
// display pixels.
TEST(Rectangle, LandsUnderAViewWhereAFrameOfItsSizeDoes)
{
    const std::vector<std::uint8_t> yellow = [] {
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < 5 * 3; ++i)
            rgba.insert(rgba.end(), {255, 255, 0, 255});
        return rgba;
    }();
    const Ref<Image> image = ImageFromPixels(5, 3, yellow);
    ASSERT_TRUE(image);
    const DisplayView view{1.5, 2.25, -1.0, 1, 0};
    for (const float x : {3.0f, 4.4f, 7.9f}) {
        SCOPED_TRACE(x);
        OffscreenDisplay frame(kWidth, kHeight);
        SetDisplayView(view);
        SetBlendMode(kBlendSolid);
        DrawImageFrame(image.get(), x, 2.5f, 0);
        OffscreenDisplay rectangle(kWidth, kHeight);
        SetDisplayView(view);
        FillRectangle(x, 2.5f, 5.0f, 3.0f, kYellow);
        const std::vector<std::string> framed = Picture(frame);
        EXPECT_EQ(Picture(rectangle), framed);
        EXPECT_NE(framed[6].find('Y'), std::string::npos);  // it did land
    }
}

// Each outline pixel is drawn once, corners too; the inside keeps what was
// there. Sides beyond the display are not drawn on its edge.
TEST(Rectangle, OutlineBlendsEachPixelOnceAndStaysOffTheDisplaysEdge)
{
    OffscreenDisplay display(kWidth, kHeight);
    FillRectangle(0, 0, kWidth, kHeight, Colour{0, 0, 200, 255});
    DrawRectangle(2, 2, 6, 5, Colour{255, 0, 0, 128});
    DrawRectangle(-4, 10, kWidth + 8, 6, kYellow);  // left and right sides off the display
    const std::vector<std::uint8_t> pixels = display.ReadPixels();
    const test::Rgba side = test::PixelAt(pixels, kWidth, 4, 2);
    EXPECT_NEAR(side.R, 128, 2);
    EXPECT_NEAR(side.B, 100, 2);
    for (const auto& [x, y] : {std::pair{2, 2}, {7, 2}, {2, 6}, {7, 6}, {2, 4}, {7, 4}, {4, 6}})
        EXPECT_EQ(test::PixelAt(pixels, kWidth, x, y), side) << x << ", " << y;
    EXPECT_EQ(test::PixelAt(pixels, kWidth, 4, 4), (test::Rgba{0, 0, 200, 255}));
    const std::vector<std::string> picture = Picture(display);
    EXPECT_EQ(picture[10], std::string(kWidth, 'Y'));
    EXPECT_EQ(picture[15], std::string(kWidth, 'Y'));
    for (int y = 11; y < 15; ++y) {
        EXPECT_EQ(picture[static_cast<std::size_t>(y)][0], '?') << y;
        EXPECT_EQ(picture[static_cast<std::size_t>(y)][kWidth - 1], '?') << y;
    }
}

TEST(Rectangle, NothingForEmptyOrUnboundedSizesOrOffTheDisplay)
{
    OffscreenDisplay display(kWidth, kHeight);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kHuge = std::numeric_limits<float>::infinity();
    const float rows[][4] = {
        {2, 2, 0, 4},     {2, 2, 4, -1},    {2, 2, kNaN, 4}, {kNaN, 2, 4, 4},
        {2, 2, kHuge, 4}, {-10, 2, 9.5, 4}, {2, 24, 4, 4},   {2, 2, 0.4f, 4},
    };
    for (const auto& row : rows) {
        FillRectangle(row[0], row[1], row[2], row[3], kYellow);
        DrawRectangle(row[0], row[1], row[2], row[3], kYellow);
    }
    for (const std::string& line : Picture(display))
        EXPECT_EQ(line, std::string(kWidth, '.'));
    // A rectangle far larger than the display is cut to it.
    FillRectangle(-1e30f, -1e30f, 3e30f, 3e30f, kYellow);
    for (const std::string& line : Picture(display))
        EXPECT_EQ(line, std::string(kWidth, 'Y'));
}

}  // namespace
}  // namespace kzm
