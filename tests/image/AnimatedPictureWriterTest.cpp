// The animated picture writer: its bounds, the order it takes frames and
// rows in, and the GIF palette fitted to every frame.
#include "image/AnimatedPictureWriter.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "image/internal/PaletteFitter.h"
#include "tests/support/AnimatedPictureReader.h"
#include "tests/support/TestFiles.h"

namespace kzm {
namespace {

std::vector<std::uint8_t> Row(int width, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    std::vector<std::uint8_t> row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), {r, g, b, a});
    return row;
}

TEST(AnimatedPictureWriter, KnowsItsFormatsByNameAndHoldsItsBounds)
{
    EXPECT_EQ(AnimatedFormatOfName("a/b.webp"), AnimatedFormat::WebP);
    EXPECT_EQ(AnimatedFormatOfName("B.GIF"), AnimatedFormat::Gif);
    EXPECT_EQ(AnimatedFormatOfName("b.png"), std::nullopt);
    EXPECT_EQ(AnimatedFormatOfName("webp"), std::nullopt);
    EXPECT_EQ(PassesOf(AnimatedFormat::Gif), 2);
    EXPECT_EQ(PassesOf(AnimatedFormat::WebP), 1);

    EXPECT_TRUE(AnimatedSizeAllowed(16383, 256, 16));
    EXPECT_TRUE(AnimatedSizeAllowed(2048, 2048, 64));
    EXPECT_FALSE(AnimatedSizeAllowed(16384, 1, 1));
    EXPECT_FALSE(AnimatedSizeAllowed(2049, 2048, 1));   // a frame's pixels
    EXPECT_FALSE(AnimatedSizeAllowed(2048, 2048, 65));  // every frame's
    EXPECT_FALSE(AnimatedSizeAllowed(1, 1, 0));
    EXPECT_FALSE(AnimatedSizeAllowed(1, 1, kMaxAnimatedFrames + 1));
    EXPECT_FALSE(AnimatedSizeAllowed(0, 1, 1));

    test::TempDir dir;
    AnimatedPictureWriter tooWide(FromUtf8(dir.File("a.webp")), AnimatedFormat::WebP, 16384, 1, 1);
    EXPECT_FALSE(tooWide.IsOpen());
    EXPECT_NE(tooWide.Error().find("out of range"), std::string::npos);
    AnimatedPictureWriter nowhere(FromUtf8(dir.File("no/folder/a.gif")), AnimatedFormat::Gif, 4, 4, 1);
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_NE(nowhere.Error().find("cannot create a file"), std::string::npos);
}

// Rows outside a frame, a short row, a duration out of range, a frame
// begun too early or the end before the last frame: the writer fails and
// leaves no file.
TEST(AnimatedPictureWriter, FramesAndRowsOutOfOrderFailItAndLeaveNoFile)
{
    test::TempDir dir;
    const std::string path = dir.File("a.gif");
    const std::vector<std::uint8_t> row = Row(4, 10, 20, 30);
    using Step = std::function<bool(AnimatedPictureWriter&)>;
    const Step frame = [](AnimatedPictureWriter& w) { return w.BeginFrame(100); };
    const Step rowOf = [&row](AnimatedPictureWriter& w) { return w.WriteRow(row); };
    const Step shortRow = [&row](AnimatedPictureWriter& w) {
        return w.WriteRow(std::span<const std::uint8_t>(row).first(12));
    };
    const Step finish = [](AnimatedPictureWriter& w) { return w.Finish(); };
    const struct {
        const char* Name;
        std::vector<Step> Steps;  // the last one fails
    } cases[] = {
        {"a row outside a frame", {rowOf}},
        {"a short row", {frame, shortRow}},
        {"a frame of 0 ms", {[](AnimatedPictureWriter& w) { return w.BeginFrame(0); }}},
        {"a frame within a frame", {frame, rowOf, frame}},
        {"finished early", {frame, rowOf, rowOf, finish}},
        {"a third row", {frame, rowOf, rowOf, rowOf}},
    };
    for (const auto& c : cases) {
        AnimatedPictureWriter writer(FromUtf8(path), AnimatedFormat::Gif, 4, 2, 1);
        ASSERT_TRUE(writer.IsOpen()) << writer.Error();
        for (std::size_t i = 0; i + 1 < c.Steps.size(); ++i)
            ASSERT_TRUE(c.Steps[i](writer)) << c.Name << ": step " << i << ": " << writer.Error();
        EXPECT_FALSE(c.Steps.back()(writer)) << c.Name;
        EXPECT_FALSE(writer.IsOpen()) << c.Name;
        EXPECT_FALSE(writer.Error().empty()) << c.Name;
        EXPECT_FALSE(writer.Finish()) << c.Name;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ADD_FAILURE() << "left behind: " << entry.path();
}

// Two frames of one picture each, handed over twice for GIF: the file holds
// the two frames, each its own colour.
TEST(AnimatedPictureWriter, WritesEveryFrameOfEveryPassInOrder)
{
    test::TempDir dir;
    for (const AnimatedFormat format : {AnimatedFormat::Gif, AnimatedFormat::WebP}) {
        const std::string path = dir.File(format == AnimatedFormat::Gif ? "a.gif" : "a.webp");
        AnimatedPictureWriter writer(FromUtf8(path), format, 3, 2, 2);
        for (int pass = 0; pass < writer.Passes(); ++pass)
            for (std::uint8_t red : {200, 50}) {
                ASSERT_TRUE(writer.BeginFrame(red));
                ASSERT_TRUE(writer.WriteRow(Row(3, red, 0, 0)));
                ASSERT_TRUE(writer.WriteRow(Row(3, red, 0, 0, 0)));  // transparent
            }
        ASSERT_TRUE(writer.Finish()) << writer.Error();
        const test::ReadAnimation read =
            format == AnimatedFormat::Gif ? test::ReadAnimatedGif(path) : test::ReadAnimatedWebp(path);
        ASSERT_EQ(read.Frames.size(), 2u);
        EXPECT_EQ(read.Frames[0].Rgba[0], 200);
        EXPECT_EQ(read.Frames[1].Rgba[0], 50);
        EXPECT_EQ(read.Frames[1].Rgba[4 * 3 + 3], 0);  // the second row's alpha
    }
}

std::uint32_t Distance(const PaletteColour& a, const std::uint8_t* rgb)
{
    const int dr = a.R - rgb[0], dg = a.G - rgb[1], db = a.B - rgb[2];
    return static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
}

// Few colours are kept exactly; the transparent entry comes last.
TEST(PaletteFitter, KeepsFewColoursExactly)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 255; ++i)
        pixels.insert(pixels.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 255});
    pixels.insert(pixels.end(), {1, 2, 3, 127});  // transparent: alpha below 128
    PaletteFitter fitter;
    fitter.Add(pixels);
    const PaletteFitter::Palette palette = fitter.Fit();
    ASSERT_EQ(palette.Colours.size(), 256u);
    EXPECT_EQ(palette.Transparent, 255);
    PaletteMapper mapper(palette);
    std::vector<std::uint8_t> indices(256);
    mapper.Map(pixels, indices);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(Distance(palette.Colours[indices[i]], &pixels[4 * i]), 0u) << i;
    EXPECT_EQ(indices[255], 255);
}

// A gradient of 32,768 colours in 256 entries: every colour lands near an
// entry, and the entries are spread over the colours seen.
TEST(PaletteFitter, FitsManyColoursByMedianCut)
{
    std::vector<std::uint8_t> pixels;
    for (int r = 0; r < 256; r += 8)
        for (int g = 0; g < 256; g += 8)
            for (int b = 0; b < 256; b += 8)
                pixels.insert(pixels.end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                             static_cast<std::uint8_t>(b), 255});
    PaletteFitter fitter;
    fitter.Add(pixels);
    const PaletteFitter::Palette palette = fitter.Fit();
    EXPECT_EQ(palette.Colours.size(), 256u);
    EXPECT_EQ(palette.Transparent, -1);
    PaletteMapper mapper(palette);
    std::vector<std::uint8_t> indices(pixels.size() / 4);
    mapper.Map(pixels, indices);
    double squares = 0;
    std::uint32_t worst = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::uint32_t d = Distance(palette.Colours[indices[i]], &pixels[4 * i]);
        squares += d;
        worst = std::max(worst, d);
    }
    // 256 entries in a cube of side 256 leave cells of about 40 a side: a
    // colour lies half a side from its cell's middle (root mean square),
    // at worst half the cell's diagonal.
    EXPECT_LT(std::sqrt(squares / static_cast<double>(indices.size())), 24.0);
    EXPECT_LT(std::sqrt(static_cast<double>(worst)), 60.0);
}

}  // namespace
}  // namespace kzm
