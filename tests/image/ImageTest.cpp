/*
 * Checks that PNG bytes become frames of 8-bit RGBA for every colour type, bit depth, tRNS chunk
 * and interlaced layout, and that the default flags turn pure black transparent with the rounded
 * mean colour of its non-black neighbours. It also checks that pictures cut into cells, through
 * DecodeImageStrip, DecodeImageFrames and ImageFromPixels, give each frame the pixels of its cell.
 * Further tests cover loading from files and EncodePng/SavePng round trips. Each test builds its
 * PNG with test::WritePng from a function giving the samples of each pixel, then reads pixels back
 * through PixelOf.
 */
#include "image/Image.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/PngWriter.h"
#include "tests/support/TestFiles.h"

namespace kzm {
namespace {

using test::PngColour;
using test::PngLayout;
using test::PngSamples;
using test::WritePng;
using Rgba = std::array<int, 4>;

// Passed as the flags argument wherever black must stay opaque. The masking tests pass
// kDefaultImageFlags instead.
constexpr int kNoMask = 0;

// Frames lie one after another, each FrameWidth pixels wide at four bytes per pixel, so a pixel
// sits (y * FrameWidth + x) * 4 bytes past FramePixels(frame). For example, x 2 and y 1 in a frame
// 7 wide is byte 36. The size_t cast keeps the product out of int arithmetic.
Rgba PixelOf(const Image& image, int frame, int x, int y)
{
    const std::uint8_t* p = image.FramePixels(frame) + (static_cast<std::size_t>(y) * image.FrameWidth + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A colour that tells every pixel of pictures up to 4096 wide and high apart,
// and is never black.
PngSamples CoordinateColour(int x, int y)
{
    // Red is x & 255, green is y & 255, and blue is 128 with the high bits of x and y ORed in.
    // Below 256 on both sides this is simply (x, y, 128), which the expected values rely on, and
    // blue never drops under 128, so the pixel is never black.
    return {static_cast<std::uint16_t>(x & 255), static_cast<std::uint16_t>(y & 255),
            static_cast<std::uint16_t>(128 | (x >> 8) << 4 | y >> 8), 0};
}

std::vector<std::uint8_t> CoordinatePng(int width, int height)
{
    // The RGB picture that the strip, frame and file tests cut up and compare cell by cell against
    // CoordinateColour.
    return WritePng({width, height, PngColour::Rgb}, CoordinateColour);
}

// ---- Decoding: every colour type and bit depth ends as 8-bit RGBA ----------

struct DecodeCase {
    // Name becomes the test name. Samples gives the raw samples written at the layout's depth, and
    // Expected gives the RGBA that DecodeImage must produce for the same pixel.
    std::string Name;
    PngLayout Layout;
    std::function<PngSamples(int, int)> Samples;
    std::function<Rgba(int, int)> Expected;
};

// Entry i is (i * 37, 255 - i, i * 11 + 3), each cut to a byte, so entry 10 is (114, 245, 113).
// PaletteColour rebuilds the same triple from the index.
std::vector<std::uint8_t> PaletteOf(int entries)
{
    std::vector<std::uint8_t> palette;
    for (int i = 0; i < entries; ++i) {
        palette.push_back(static_cast<std::uint8_t>(i * 37));
        palette.push_back(static_cast<std::uint8_t>(255 - i));
        palette.push_back(static_cast<std::uint8_t>(i * 11 + 3));
    }
    return palette;
}

// The & 255 matches the byte cut in PaletteOf. Alpha stays 255 except where a tRNS case lowers it.
Rgba PaletteColour(int index, int alpha = 255)
{
    return {(index * 37) & 255, 255 - index, (index * 11 + 3) & 255, alpha};
}

std::vector<DecodeCase> DecodeCases()
{
    // Pictures of 7 x 5 and 13 x 11: rows that end inside a byte at low
    // depths, and interlace passes of uneven sizes.
    const auto grey = [](int depth, int scale) {
        // Samples run from 0 to levels - 1, and scale maps the top level to 255. For example, at
        // depth 2 the value 3 times 85 gives 255, and at depth 4 the value 15 times 17 gives 255.
        const int levels = 1 << depth;
        return DecodeCase{"Grey" + std::to_string(depth),
                          {7, 5, PngColour::Grey, depth},
                          [=](int x, int y) { return PngSamples{static_cast<std::uint16_t>((x * 3 + y) % levels)}; },
                          [=](int x, int y) {
                              const int v = (x * 3 + y) % levels * scale;
                              return Rgba{v, v, v, 255};
                          }};
    };
    // Every index the depth can address has a palette entry, so (x * 5 + y) % entries always names
    // an existing colour.
    const auto palette = [](int depth) {
        const int entries = depth == 8 ? 256 : 1 << depth;
        return DecodeCase{"Palette" + std::to_string(depth),
                          {7, 5, PngColour::Palette, depth, false, PaletteOf(entries)},
                          [=](int x, int y) { return PngSamples{static_cast<std::uint16_t>((x * 5 + y) % entries)}; },
                          [=](int x, int y) { return PaletteColour((x * 5 + y) % entries); }};
    };
    // Putting v in both bytes makes the 16-bit value scale back to exactly v. For example, 100
    // becomes 25700, and 25700 * 255 / 65535 is 100.
    const auto wide = [](int v) { return static_cast<std::uint16_t>(v * 257); };  // 8-bit v at 16 bits
    std::vector<DecodeCase> cases = {
        grey(1, 255),
        grey(2, 85),
        grey(4, 17),
        grey(8, 1),
        {"Grey16",
         {7, 5, PngColour::Grey, 16},
         [=](int x, int y) { return PngSamples{wide(x * 30 + y)}; },
         [](int x, int y) {
             // In a 7 x 5 picture, x * 30 + y reaches at most 184, so it stays a single byte.
             return Rgba{x * 30 + y, x * 30 + y, x * 30 + y, 255};
         }},
        {"GreyAlpha8",
         {7, 5, PngColour::GreyAlpha, 8},
         [](int x, int y) {
             return PngSamples{static_cast<std::uint16_t>(x * 30), static_cast<std::uint16_t>(y * 50)};
         },
         [](int x, int y) {
             return Rgba{x * 30, x * 30, x * 30, y * 50};
         }},
        {"GreyAlpha16",
         {7, 5, PngColour::GreyAlpha, 16},
         [=](int x, int y) {
             return PngSamples{wide(x * 30), wide(y * 50)};
         },
         [](int x, int y) {
             return Rgba{x * 30, x * 30, x * 30, y * 50};
         }},
        {"Rgb8",
         {7, 5, PngColour::Rgb, 8},
         [](int x, int y) { return CoordinateColour(x, y); },
         [](int x, int y) {
             // The picture is too small for CoordinateColour's high bits to matter.
             return Rgba{x, y, 128, 255};
         }},
        {"Rgb16",
         {7, 5, PngColour::Rgb, 16},
         [=](int x, int y) {
             return PngSamples{wide(x * 30), wide(y * 50), wide(x + y)};
         },
         [](int x, int y) {
             return Rgba{x * 30, y * 50, x + y, 255};
         }},
        {"Rgba8",
         {7, 5, PngColour::Rgba, 8},
         [](int x, int y) {
             return PngSamples{static_cast<std::uint16_t>(x * 30), static_cast<std::uint16_t>(y * 50),
                               static_cast<std::uint16_t>(x + y), static_cast<std::uint16_t>(255 - x * 10)};
         },
         [](int x, int y) {
             return Rgba{x * 30, y * 50, x + y, 255 - x * 10};
         }},
        {"Rgba16",
         {7, 5, PngColour::Rgba, 16},
         [=](int x, int y) {
             return PngSamples{wide(x * 30), wide(y * 50), wide(x + y), wide(255 - x * 10)};
         },
         [](int x, int y) {
             return Rgba{x * 30, y * 50, x + y, 255 - x * 10};
         }},
        palette(1),
        palette(2),
        palette(4),
        palette(8),
        // tRNS: per palette entry, or one transparent colour for grey and RGB.
        {"Palette4Transparency",
         {7, 5, PngColour::Palette, 4, false, PaletteOf(16), {0, 128}},
         [](int x, int y) { return PngSamples{static_cast<std::uint16_t>((x + y) % 16)}; },
         [](int x, int y) {
             const int index = (x + y) % 16;
             // The tRNS list gives entry 0 alpha 0 and entry 1 alpha 128. Entries past the end of
             // the list stay opaque.
             return PaletteColour(index, index == 0 ? 0 : index == 1 ? 128 : 255);
         }},
        {"Grey8Transparency",
         {7, 5, PngColour::Grey, 8, false, {}, {0, 40}},
         [](int x, int y) { return PngSamples{static_cast<std::uint16_t>((x + y) * 10)}; },
         [](int x, int y) {
             const int v = (x + y) * 10;
             // For grey, tRNS holds one 16-bit big-endian value, here 40, so only pixels with x +
             // y of 4 turn transparent.
             return Rgba{v, v, v, v == 40 ? 0 : 255};
         }},
        {"Rgb8Transparency",
         {7, 5, PngColour::Rgb, 8, false, {}, {0, 3, 0, 2, 0, 128}},
         [](int x, int y) { return CoordinateColour(x, y); },
         [](int x, int y) {
             // Three 16-bit values naming (3, 2, 128), which CoordinateColour gives only at (3,
             // 2).
             return Rgba{x, y, 128, x == 3 && y == 2 ? 0 : 255};
         }},
        {"Rgb16Transparency",
         {7, 5, PngColour::Rgb, 16, false, {}, {0x0C, 0x0C, 0x0D, 0x0D, 0x0E, 0x0E}},
         [=](int x, int y) {
             // The tRNS values 0x0C0C, 0x0D0D and 0x0E0E are wide(12), wide(13) and wide(14), the
             // pixel at (0, 0). The match is made on the full 16-bit samples.
             return PngSamples{wide(12 + x), wide(13 + y), wide(14)};
         },
         [](int x, int y) {
             return Rgba{12 + x, 13 + y, 14, x == 0 && y == 0 ? 0 : 255};
         }},
        // Interlaced: each pass's pixels must land in their own places.
        {"Rgb8Interlaced",
         {13, 11, PngColour::Rgb, 8, true},
         [](int x, int y) { return CoordinateColour(x, y); },
         [](int x, int y) {
             // At 13 x 11, the seven interlace passes have different, uneven sizes, so a pixel
             // placed by the wrong pass shows up.
             return Rgba{x, y, 128, 255};
         }},
        {"Grey1Interlaced",
         {13, 11, PngColour::Grey, 1, true},
         [](int x, int y) { return PngSamples{static_cast<std::uint16_t>((x * x + y) % 3 == 0)}; },
         [](int x, int y) {
             // At depth 1, sample 1 scales to 255.
             const int v = (x * x + y) % 3 == 0 ? 255 : 0;
             return Rgba{v, v, v, 255};
         }},
        // 16-bit samples that are no multiples of 257 round to the nearest
        // 8-bit value, in every pass.
        {"Rgb16Interlaced",
         {13, 11, PngColour::Rgb, 16, true},
         [](int x, int y) {
             return PngSamples{static_cast<std::uint16_t>(x * 5003 + y), static_cast<std::uint16_t>(y * 5953 + 128),
                               static_cast<std::uint16_t>(65535 - x * y * 401)};
         },
         [](int x, int y) {
             // For example, x 1 and y 0 gives red 5003, and 5003 * 255 / 65535 is about 19.47,
             // which rounds to 19.
             const auto scaled = [](int v) { return static_cast<int>(std::lround(v * 255.0 / 65535.0)); };
             return Rgba{scaled(x * 5003 + y), scaled(y * 5953 + 128), scaled(65535 - x * y * 401), 255};
         }},
        {"Rgba16Interlaced",
         {13, 11, PngColour::Rgba, 16, true},
         [=](int x, int y) {
             return PngSamples{wide(x * 19), wide(y * 23), wide(200), wide(x * 10 + y)};
         },
         [](int x, int y) {
             return Rgba{x * 19, y * 23, 200, x * 10 + y};
         }},
    };
    return cases;
}

class DecodeFormat : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFormat, GivesEightBitRgba)
{
    const DecodeCase& c = GetParam();
    const auto png = WritePng(c.Layout, c.Samples);
    // Without masking, zero samples stay opaque black, which the grey and palette expectations
    // include.
    const Ref<Image> image = DecodeImage(png, kNoMask);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width, c.Layout.Width);
    EXPECT_EQ(image->Height, c.Layout.Height);
    // A single whole-picture frame holds exactly width * height * 4 bytes.
    ASSERT_EQ(image->Pixels.size(), static_cast<std::size_t>(c.Layout.Width * c.Layout.Height * 4));
    for (int y = 0; y < c.Layout.Height; ++y)
        for (int x = 0; x < c.Layout.Width; ++x)
            ASSERT_EQ(PixelOf(*image, 0, x, y), c.Expected(x, y)) << "at (" << x << ", " << y << ")";
}

// The test names come from each case's Name, so the names must be unique.
INSTANTIATE_TEST_SUITE_P(Image, DecodeFormat, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return info.param.Name; });

// ---- Masking black ----------------------------------------------------------

TEST(ImageMasking, BlackBecomesTransparentWithItsNeighboursAverageColour)
{
    // Columns 0-2 with a black centre; column 3 all black, next to fewer
    // coloured pixels. (1, 0, 0) is nearly black and stays as it is.
    const Rgba picture[3][4] = {
        {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {0, 0, 0}},
        {{40, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {{50, 0, 0}, {60, 3, 0}, {70, 0, 255}, {0, 0, 0}},
    };
    // The picture is indexed [y][x]. Only the first three values of each entry are written, as
    // RGB.
    const auto png = WritePng({4, 3, PngColour::Rgb}, [&](int x, int y) {
        const Rgba& p = picture[y][x];
        return PngSamples{static_cast<std::uint16_t>(p[0]), static_cast<std::uint16_t>(p[1]),
                          static_cast<std::uint16_t>(p[2])};
    });
    const Ref<Image> image = DecodeImage(png, kDefaultImageFlags);
    ASSERT_TRUE(image);

    // Averages of the non-black neighbours, rounded to nearest.
    EXPECT_EQ(PixelOf(*image, 0, 1, 1), (Rgba{35, 0, 32, 0}));   // 281/8, 3/8, 255/8
    // Of its three neighbours, (3, 1) is black and is left out, so 30 + 1 gives 15.5, which rounds
    // up to 16.
    EXPECT_EQ(PixelOf(*image, 0, 3, 0), (Rgba{16, 0, 0, 0}));    // 31/2
    // Neighbour (3, 0) is left out even though its masked result is coloured, so the averages come
    // from the picture as it was before masking.
    EXPECT_EQ(PixelOf(*image, 0, 3, 1), (Rgba{34, 0, 85, 0}));   // 101/3, 255/3
    // The average 35.5 rounds up to 36 and 127.5 rounds up to 128, so halves round upwards.
    EXPECT_EQ(PixelOf(*image, 0, 3, 2), (Rgba{36, 0, 128, 0}));  // 71/2, 255/2
    // A pixel that is only nearly black is neither masked nor left out of its neighbours'
    // averages.
    EXPECT_EQ(PixelOf(*image, 0, 2, 1), (Rgba{1, 0, 0, 255}));
    EXPECT_EQ(PixelOf(*image, 0, 0, 0), (Rgba{10, 0, 0, 255}));
    EXPECT_EQ(PixelOf(*image, 0, 2, 2), (Rgba{70, 0, 255, 255}));
}

TEST(ImageMasking, SixteenBitBlackIsTheStoredSamplesBeingZero)
{
    // Up to 128 in 65535 scales to 0, yet only 0 itself is the mask colour.
    struct Case {
        std::string Name;
        PngLayout Layout;
        std::vector<PngSamples> Row;
        std::vector<Rgba> Expected;
    };
    // Worked through: (1, 0, 0) and (0, 0, 128) both scale to 0, yet stay opaque. (0, 129, 0)
    // scales to 1, so the last pixel, masked, becomes (0, 1, 0). The first pixel's only neighbour
    // scales to black, so it stays (0, 0, 0).
    const std::vector<PngSamples> rgb = {{0, 0, 0}, {1, 0, 0}, {0, 0, 128}, {0, 129, 0}, {0, 0, 0}};
    // The last pixel, masked, takes the colour of its one neighbour.
    const std::vector<Rgba> rgbExpected = {{0, 0, 0, 0}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 1, 0, 255}, {0, 1, 0, 0}};
    const Case cases[] = {
        {"Rgb16", {5, 1, PngColour::Rgb, 16}, rgb, rgbExpected},
        {"Rgb16Interlaced", {5, 1, PngColour::Rgb, 16, true}, rgb, rgbExpected},
        {"Grey16", {3, 1, PngColour::Grey, 16}, {{0}, {1}, {128}}, {{0, 0, 0, 0}, {0, 0, 0, 255}, {0, 0, 0, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto png = WritePng(c.Layout, [&](int x, int) { return c.Row[static_cast<std::size_t>(x)]; });
        const Ref<Image> image = DecodeImage(png, kDefaultImageFlags);
        ASSERT_TRUE(image);
        for (int x = 0; x < c.Layout.Width; ++x)
            EXPECT_EQ(PixelOf(*image, 0, x, 0), c.Expected[static_cast<std::size_t>(x)]) << "at " << x;
    }
}

TEST(ImageMasking, AllBlackPictureStaysBlackAndTransparent)
{
    // With no non-black neighbour anywhere, each pixel keeps colour (0, 0, 0) and gets alpha 0, so
    // every byte is 0.
    const auto png = WritePng({3, 2, PngColour::Rgb}, [](int, int) { return PngSamples{}; });
    const Ref<Image> image = DecodeImage(png, kDefaultImageFlags);
    ASSERT_TRUE(image);
    for (std::size_t i = 0; i < image->Pixels.size(); ++i)
        EXPECT_EQ(image->Pixels[i], 0) << i;
}

TEST(ImageMasking, OnlyPicturesWithoutAlphaChannelAreMasked)
{
    // Two pixels: black first (alpha 200 where the format has alpha), then a
    // colour. A tRNS chunk counts as an alpha channel even when it leaves the
    // black pixel opaque.
    struct Case {
        std::string Name;
        PngLayout Layout;
        PngSamples Black;
        PngSamples Colour;
        int ExpectedBlackAlpha;
    };
    // In Palette, entry 0 is (0, 0, 0), so a palette index can be masked. In RgbTransparency and
    // GreyTransparency, tRNS names the colour pixel, and in PaletteTransparency, entry 1 gets
    // alpha 0. In all three the black pixel stays at 255.
    const Case cases[] = {
        {"Rgb", {2, 1, PngColour::Rgb}, {0, 0, 0}, {9, 9, 9}, 0},
        {"Rgb16", {2, 1, PngColour::Rgb, 16}, {0, 0, 0}, {900, 9, 9}, 0},
        {"Grey", {2, 1, PngColour::Grey}, {0}, {9}, 0},
        {"Grey1", {2, 1, PngColour::Grey, 1}, {0}, {1}, 0},
        {"Palette", {2, 1, PngColour::Palette, 8, false, {0, 0, 0, 9, 9, 9}}, {0}, {1}, 0},
        {"Rgba", {2, 1, PngColour::Rgba}, {0, 0, 0, 200}, {9, 9, 9, 255}, 200},
        {"GreyAlpha", {2, 1, PngColour::GreyAlpha}, {0, 200}, {9, 255}, 200},
        {"RgbTransparency", {2, 1, PngColour::Rgb, 8, false, {}, {0, 9, 0, 9, 0, 9}}, {0, 0, 0}, {9, 9, 9}, 255},
        {"GreyTransparency", {2, 1, PngColour::Grey, 8, false, {}, {0, 9}}, {0}, {9}, 255},
        {"PaletteTransparency", {2, 1, PngColour::Palette, 8, false, {0, 0, 0, 9, 9, 9}, {255, 0}}, {0}, {1}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto png = WritePng(c.Layout, [&](int x, int) { return x == 0 ? c.Black : c.Colour; });
        const Ref<Image> image = DecodeImage(png, kDefaultImageFlags);
        ASSERT_TRUE(image);
        EXPECT_EQ(PixelOf(*image, 0, 0, 0)[3], c.ExpectedBlackAlpha);
        const bool masked = c.ExpectedBlackAlpha == 0;
        // The second pixel keeps its alpha: 255, or 0 where tRNS names it.
        EXPECT_EQ(PixelOf(*image, 0, 1, 0)[3], masked || c.Layout.Transparency.empty() ? 255 : 0);
        // Without the flag nothing is masked.
        const Ref<Image> unmasked = DecodeImage(png, kNoMask);
        ASSERT_TRUE(unmasked);
        // Unmasked, the black pixel is opaque in the cases that masking affects, and keeps its own
        // alpha of 200 where the format stores alpha.
        EXPECT_EQ(PixelOf(*unmasked, 0, 0, 0)[3], masked ? 255 : c.ExpectedBlackAlpha);
    }
}

TEST(ImageMasking, NeighboursComeFromTheWholePictureBeforeCutting)
{
    // Two 2 x 1 cells: the black pixel opening the second cell takes its
    // colour from the last pixel of the first.
    const auto png = WritePng({4, 1, PngColour::Rgb}, [](int x, int) {
        // The pixels from left to right are (0, 0, 255), (200, 100, 50), black and (0, 0, 255).
        return x == 1 ? PngSamples{200, 100, 50} : x == 2 ? PngSamples{} : PngSamples{0, 0, 255};
    });
    // Arguments are frame width, frame height, first cell, cell count and flags: two 2 x 1 cells,
    // starting at cell 0.
    const Ref<Image> strip = DecodeImageStrip(png, 2, 1, 0, 2, kDefaultImageFlags);
    ASSERT_TRUE(strip);
    // Frame 1's first pixel is picture x 2. Its neighbours are x 1 and x 3, giving (200 + 0) / 2 =
    // 100, (100 + 0) / 2 = 50 and (50 + 255) / 2 = 152.5, which rounds up to 153. The frame on its
    // own holds only x 3.
    EXPECT_EQ(PixelOf(*strip, 1, 0, 0), (Rgba{100, 50, 153, 0}));  // (200,100,50) and (0,0,255)
}

// ---- Cutting into frames ------------------------------------------------------

// Every pixel of every frame is the copy of its cell in the picture.
void ExpectFramesAreCells(const Image& strip, int firstFrame)
{
    // Only whole cells count. In 100 x 70 with 32 x 32 cells there are 3 columns, so cell 4 starts
    // at left 32, top 32. The loop body runs only when FrameCount is above 0, and every such case
    // has at least one whole column, so the modulo never divides by zero.
    const int columns = strip.Width / strip.FrameWidth;
    for (int k = 0; k < strip.FrameCount; ++k) {
        const int cell = firstFrame + k;
        const int left = cell % columns * strip.FrameWidth;
        const int top = cell / columns * strip.FrameHeight;
        for (int y = 0; y < strip.FrameHeight; ++y)
            for (int x = 0; x < strip.FrameWidth; ++x) {
                const PngSamples c = CoordinateColour(left + x, top + y);
                ASSERT_EQ(PixelOf(strip, k, x, y), (Rgba{c[0], c[1], c[2], 255}))
                    << "frame " << k << " at (" << x << ", " << y << ")";
            }
    }
}

TEST(ImageStrip, CellsAreNumberedLeftToRightThenTopToBottom)
{
    struct Case {
        int Width, Height, FrameWidth, FrameHeight, First, Count;
    };
    // In {30, 9, 10, 3, 1, 7}, 3 x 3 cells give cells 1 to 7. A count of 0 from just past the last
    // cell is accepted and gives an empty strip.
    const Case cases[] = {
        {256, 128, 32, 32, 0, 32},  // 8 x 4 cells, all of them
        {100, 70, 32, 32, 0, 6},    // 3 x 2 cells; 4 columns and 6 rows of no frame
        {100, 70, 32, 32, 4, 2},    // the last two cells
        {100, 70, 32, 32, 6, 0},    // none, from just past the end
        {20, 20, 32, 32, 0, 0},     // smaller than one cell
        {30, 9, 10, 3, 1, 7},       // cells that are not square
        {40, 10, 41, 1, 0, 0},      // wider than the picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Width << "x" << c.Height << " in " << c.FrameWidth << "x"
                                          << c.FrameHeight << " from " << c.First << " count " << c.Count);
        const auto png = CoordinatePng(c.Width, c.Height);
        const Ref<Image> strip = DecodeImageStrip(png, c.FrameWidth, c.FrameHeight, c.First, c.Count, kNoMask);
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->Width, c.Width);
        EXPECT_EQ(strip->Height, c.Height);
        EXPECT_EQ(strip->FrameWidth, c.FrameWidth);
        EXPECT_EQ(strip->FrameHeight, c.FrameHeight);
        EXPECT_EQ(strip->FrameCount, c.Count);
        // Width and Height stay the picture's own, while Pixels holds only the requested frames.
        ASSERT_EQ(strip->Pixels.size(), static_cast<std::size_t>(c.Count * c.FrameWidth * c.FrameHeight * 4));
        ExpectFramesAreCells(*strip, c.First);
    }
}

TEST(ImageStrip, FrameNineOf256By128StartsAt32And32)
{
    // There are 256 / 32 = 8 columns, so frame 9 is column 1, row 1. It runs from (32, 32) to (63,
    // 63). Masking is on, yet nothing changes, because CoordinateColour is never black.
    const Ref<Image> strip = DecodeImageStrip(CoordinatePng(256, 128), 32, 32, 0, 32, kDefaultImageFlags);
    ASSERT_TRUE(strip);
    EXPECT_EQ(PixelOf(*strip, 9, 0, 0), (Rgba{32, 32, 128, 255}));
    EXPECT_EQ(PixelOf(*strip, 9, 31, 31), (Rgba{63, 63, 128, 255}));
}

TEST(ImageStrip, RefusesImpossibleRequests)
{
    struct Case {
        const char* Name;
        int FrameWidth, FrameHeight, First, Count;
    };
    // The picture is 100 x 70: six whole 32 x 32 cells.
    const Case cases[] = {
        {"one frame too many", 32, 32, 0, 7},
        {"first past the last cell", 32, 32, 5, 2},
        {"a frame from a picture smaller than a cell", 101, 32, 0, 1},
        {"zero frame width", 0, 32, 0, 0},
        {"zero frame height", 32, 0, 0, 0},
        {"negative frame width", -32, 32, 0, 0},
        {"negative first frame", 32, 32, -1, 1},
        {"negative count", 32, 32, 0, -1},
        {"first + count past 32 bits", 32, 32, INT_MAX, INT_MAX},
        {"first + count wrapping to a small number", 1, 1, INT_MAX, 2},
    };
    // With 1 x 1 cells the picture has 7000 cells, so a small wrapped total could pass a bound
    // check that int arithmetic let wrap. Zero or negative sides are refused even when no frames
    // are asked for.
    const auto png = CoordinatePng(100, 70);
    for (const Case& c : cases)
        EXPECT_FALSE(DecodeImageStrip(png, c.FrameWidth, c.FrameHeight, c.First, c.Count, kDefaultImageFlags))
            << c.Name;
}

// Every whole cell, in one decoding: what the strip of all of them gives.
TEST(ImageStrip, FramesAreEveryWholeCell)
{
    const auto png = CoordinatePng(100, 70);  // six whole 32 x 32 cells
    // DecodeImageFrames takes every whole cell: six here, the same pixels as a strip of cells 0 to
    // 5.
    const Ref<Image> frames = DecodeImageFrames(png, 32, 32, kDefaultImageFlags);
    const Ref<Image> strip = DecodeImageStrip(png, 32, 32, 0, 6, kDefaultImageFlags);
    ASSERT_TRUE(frames && strip);
    EXPECT_EQ(frames->FrameCount, 6);
    EXPECT_EQ(frames->Pixels, strip->Pixels);
    // A cell wider than the picture gives an image with no frames rather than no image. A zero or
    // negative side gives no image.
    const Ref<Image> none = DecodeImageFrames(png, 101, 32, kDefaultImageFlags);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->FrameCount, 0);
    EXPECT_FALSE(DecodeImageFrames(png, 0, 32, kDefaultImageFlags));
    EXPECT_FALSE(DecodeImageFrames(png, 32, -1, kDefaultImageFlags));
}

// ---- Pixels from the program ----------------------------------------------

// Black stays opaque black and alpha stays as given: nothing is masked. Cut
// into frames, the pixels go where the picture's own cutting puts them.
TEST(ImageFromPixels, KeepsThePixelsAndCutsLikeAPicture)
{
    std::vector<std::uint8_t> rgba(100 * 70 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(i * 7 % 256);
    rgba[0] = rgba[1] = rgba[2] = 0;
    rgba[3] = 255;
    const Ref<Image> whole = ImageFromPixels(100, 70, rgba);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->FrameWidth, 100);
    EXPECT_EQ(whole->FrameHeight, 70);
    EXPECT_EQ(whole->FrameCount, 1);
    EXPECT_EQ(whole->Pixels, rgba);

    const Ref<Image> frames = ImageFromPixels(100, 70, rgba, 32, 32);
    // The same pixels are encoded as RGBA and decoded unmasked, so both routes must cut identical
    // 32 x 32 frames.
    const Ref<Image> decoded = DecodeImageFrames(EncodePng(100, 70, rgba, true), 32, 32, 0);
    ASSERT_TRUE(frames && decoded);
    EXPECT_EQ(frames->Width, 100);
    EXPECT_EQ(frames->FrameCount, 6);
    EXPECT_EQ(frames->Pixels, decoded->Pixels);
}

TEST(ImageFromPixels, RefusesSizesAndPixelCountsThatDisagree)
{
    // 4 x 4 pixels at four bytes each, 64 bytes, cut into 2 x 2 frames: the one combination here
    // that must be accepted.
    const std::vector<std::uint8_t> four(4 * 4 * 4);
    const struct {
        const char* Name;
        int Width, Height;
        std::size_t Bytes;
        int FrameWidth, FrameHeight;
    } rows[] = {
        {"no width", 0, 4, 0, 0, 0},
        {"negative height", 4, -4, 64, 0, 0},
        {"too few pixels", 4, 4, 63, 0, 0},
        {"too many pixels", 4, 4, 4 * 4 * 4 + 4, 0, 0},
        {"beyond the side bound", kMaxImageSide + 1, 1, 64, 0, 0},
        {"beyond the pixel bound", kMaxImageSide, kMaxImageSide, 64, 0, 0},
        {"one frame side only", 4, 4, 64, 2, 0},
        {"negative frame side", 4, 4, 64, -2, 2},
    };
    // Each row takes its byte count as a prefix of this 68-byte buffer, so one buffer serves both
    // too few and too many bytes.
    std::vector<std::uint8_t> bytes(4 * 4 * 4 + 4);
    for (const auto& row : rows)
        EXPECT_FALSE(
            ImageFromPixels(row.Width, row.Height, std::span(bytes).first(row.Bytes), row.FrameWidth, row.FrameHeight))
            << row.Name;
    EXPECT_TRUE(ImageFromPixels(4, 4, four, 2, 2));
}

// ---- Files -----------------------------------------------------------------

TEST(ImageFile, WholePictureIsOneFrame)
{
    test::TempDir dir;
    const std::string path = dir.Write("tiles.png", CoordinatePng(5, 3));
    const Ref<Image> image = LoadImageFile(FromUtf8(path), kDefaultImageFlags);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width, 5);
    EXPECT_EQ(image->Height, 3);
    EXPECT_EQ(image->FrameWidth, 5);
    EXPECT_EQ(image->FrameHeight, 3);
    EXPECT_EQ(image->FrameCount, 1);
    // CoordinateColour at (4, 2) is (4, 2, 128). Masking leaves it unchanged because it is not
    // black.
    EXPECT_EQ(PixelOf(*image, 0, 4, 2), (Rgba{4, 2, 128, 255}));
}

TEST(ImageFile, BackslashesCountAsSlashes)
{
    test::TempDir dir;
    const std::string path = dir.Write("tiles.png", CoordinatePng(64, 32));
    String windows = FromUtf8(path);
    // The UTF-16 path gets every '/' swapped for a backslash before loading.
    std::replace(windows.begin(), windows.end(), u'/', u'\\');
    EXPECT_TRUE(LoadImageFile(windows, kDefaultImageFlags));
    const Ref<Image> strip = LoadImageStrip(windows, 32, 32, 0, 2, kDefaultImageFlags);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->FrameCount, 2);
    // Frame 1 of a 64 x 32 picture in 32 x 32 cells starts at picture x 32.
    EXPECT_EQ(PixelOf(*strip, 1, 0, 0), (Rgba{32, 0, 128, 255}));
}

TEST(ImageFile, MissingOrUnreadableGivesNoImage)
{
    test::TempDir dir;
    const String missing = FromUtf8(dir.File("missing.png"));
    const String folder = FromUtf8(dir.Path());
    const String text = FromUtf8(dir.Write("text.png", {'h', 'e', 'l', 'l', 'o'}));
    // A missing file, a folder, a file that is not a PNG and an empty path all give no image from
    // both loaders, even for a strip of zero frames.
    for (const String& path : {missing, folder, text, String()}) {
        EXPECT_FALSE(LoadImageFile(path, kDefaultImageFlags)) << ToUtf8(path);
        EXPECT_FALSE(LoadImageStrip(path, 1, 1, 0, 0, kDefaultImageFlags)) << ToUtf8(path);
    }
}

// ---- Encoding ----------------------------------------------------------------

TEST(ImageEncode, RoundTripsRgbAndRgba)
{
    std::vector<std::uint8_t> rgba;
    // Byte values run from 1 to 231, so no pixel is black. Alpha differs across pixels, so a lost
    // channel shows.
    for (int i = 0; i < 6 * 4; ++i)
        rgba.push_back(static_cast<std::uint8_t>(i * 10 + 1));
    for (bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "RGBA" : "RGB");
        const auto png = EncodePng(3, 2, rgba, alpha);
        const Ref<Image> image = DecodeImage(png, kNoMask);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->Width, 3);
        ASSERT_EQ(image->Height, 2);
        for (std::size_t i = 0; i < rgba.size(); ++i)
            EXPECT_EQ(image->Pixels[i], i % 4 == 3 && !alpha ? 255 : rgba[i]) << i;
    }
}

// Every row filter and its edges (a picture one pixel wide or high has no
// row above or pixel to the left to filter with), zlib windows narrowed for
// small pictures, and a stream spread over many IDAT chunks: the decoder
// gives back every pixel.
TEST(ImageEncode, RoundTripsEveryShape)
{
    // Noise from a fixed seed, so every run encodes the same pixels.
    std::uint32_t noise = 7;
    for (auto [width, height] : {std::pair{1, 1}, {1, 40}, {40, 1}, {7, 5}, {64, 64}, {300, 200}}) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                noise = noise * 1664525u + 1013904223u;
                std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                // Gradients that favour one filter or another, and noise that favours none.
                pixel[0] = static_cast<std::uint8_t>(x * 3 + y);
                pixel[1] = static_cast<std::uint8_t>((x + y) % 7 * 30);
                // The top half gets the noise's high byte and the bottom half gets x * y, so both
                // kinds of rows occur in one picture.
                pixel[2] = static_cast<std::uint8_t>(y < height / 2 ? noise >> 24 : x * y);
                pixel[3] = static_cast<std::uint8_t>(255 - x);
            }
        for (bool alpha : {true, false}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + (alpha ? " RGBA" : " RGB"));
            const Ref<Image> image = DecodeImage(EncodePng(width, height, rgba, alpha), kNoMask);
            ASSERT_TRUE(image);
            ASSERT_EQ(image->Pixels.size(), rgba.size());
            // Mismatches are counted instead of checked byte by byte, so a broken shape gives one
            // failure, not up to 240,000 at 300 x 200.
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < rgba.size(); ++i)
                wrong += image->Pixels[i] != (i % 4 == 3 && !alpha ? 255 : rgba[i]);
            EXPECT_EQ(wrong, 0u);
        }
    }
}

TEST(ImageEncode, SavesAFileTheLoaderReads)
{
    test::TempDir dir;
    const std::vector<std::uint8_t> rgba = {0, 0, 0, 255, 200, 10, 20, 255};
    const String path = FromUtf8(dir.File("saved.png"));
    ASSERT_TRUE(SavePng(path, 2, 1, rgba, false));
    const Ref<Image> image = LoadImageFile(path, kDefaultImageFlags);
    ASSERT_TRUE(image);
    // Saved as RGB, the loader's default flags mask the black first pixel. It has one neighbour,
    // so it takes that neighbour's colour exactly.
    EXPECT_EQ(PixelOf(*image, 0, 0, 0), (Rgba{200, 10, 20, 0}));  // saved without alpha, so masked
    EXPECT_FALSE(SavePng(dir.File("no/such/folder.png"), 2, 1, rgba, false));
}

TEST(ImageEncode, RefusesSizesItCannotWrite)
{
    const std::vector<std::uint8_t> rgba(16, 7);
    EXPECT_TRUE(EncodePng(0, 1, rgba, true).empty());
    EXPECT_TRUE(EncodePng(1, -1, rgba, true).empty());
    // The byte count must match width * height * 4. A mismatch gives empty output rather than a
    // partial file.
    EXPECT_TRUE(EncodePng(3, 2, rgba, true).empty());  // 16 bytes hold 4 pixels, not 6
    // 2 x 2 pixels use exactly the 16 bytes given.
    EXPECT_FALSE(EncodePng(2, 2, rgba, true).empty());
}

}  // namespace
}  // namespace kzm
