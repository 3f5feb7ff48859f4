// The formats other than PNG through the one decoding entry point: each
// decodes to the pixels its encoder was given, masks black as PNG does, and a
// broken or hostile file gives no image without allocating what its header
// announces.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/Image.h"
#include "tests/support/AllocationMeter.h"
#include "tests/support/PictureWriter.h"
#include "tests/support/PngWriter.h"
#include "tests/support/TestFiles.h"

namespace kzm {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 13;  // odd, so that BMP rows are padded
constexpr int kHeight = 7;

// Colours that vary smoothly (JPEG keeps them close), a black pixel at
// (1, 1) and a transparent column at x = 12.
Bytes Pixels()
{
    Bytes rgba(kWidth * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &rgba[(y * kWidth + x) * 4];
            p[0] = static_cast<std::uint8_t>(60 + x * 10);
            p[1] = static_cast<std::uint8_t>(80 + y * 20);
            p[2] = 150;
            p[3] = x == kWidth - 1 ? 0 : 255;
            if (x == 1 && y == 1)
                p[0] = p[1] = p[2] = 0;
        }
    return rgba;
}

// The largest difference of any channel, alpha included when asked.
int Largest(const Image& image, const Bytes& expected, bool alpha)
{
    int largest = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (alpha || i % 4 != 3)
            largest = std::max(largest, std::abs(image.Pixels[i] - expected[i]));
    return largest;
}

// A BMP of 24 bits a pixel stored top row first, as a negative height says:
// the rows of a bottom-up one reversed.
Bytes TopDown(Bytes bmp)
{
    const std::size_t stride = (kWidth * 3 + 3) / 4 * 4;
    for (int y = 0; y < kHeight / 2; ++y)
        std::swap_ranges(bmp.begin() + static_cast<long>(54 + y * stride),
                         bmp.begin() + static_cast<long>(54 + (y + 1) * stride),
                         bmp.begin() + static_cast<long>(54 + (kHeight - 1 - y) * stride));
    for (int i = 0; i < 4; ++i)
        bmp[22 + i] = static_cast<std::uint8_t>(-kHeight >> (8 * i));
    return bmp;
}

struct FormatCase {
    std::string Name;
    std::function<Bytes(const Bytes&)> Write;
    int Tolerance;    // colour difference the encoding may leave (lossy: a row or column out of place differs more)
    bool KeepsAlpha;  // the transparent column stays transparent
};

std::vector<FormatCase> Formats()
{
    return {
        {"Jpeg", [](const Bytes& p) { return test::WriteJpeg(kWidth, kHeight, p, 95); }, 56, false},
        {"ProgressiveJpeg", [](const Bytes& p) { return test::WriteJpeg(kWidth, kHeight, p, 95, true); }, 56, false},
        {"Gif", [](const Bytes& p) { return test::WriteGif(kWidth, kHeight, p); }, 0, true},
        {"Bmp24", [](const Bytes& p) { return test::WriteBmp(kWidth, kHeight, p, 24); }, 0, false},
        {"Bmp24TopDown", [](const Bytes& p) { return TopDown(test::WriteBmp(kWidth, kHeight, p, 24)); }, 0, false},
        {"WebpLossless", [](const Bytes& p) { return test::WriteWebp(kWidth, kHeight, p, true); }, 0, true},
        {"WebpLossy", [](const Bytes& p) { return test::WriteWebp(kWidth, kHeight, p, false, 100); }, 56, true},
    };
}

class EachFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EachFormat, DecodesToTheEncodedPixels)
{
    const Bytes pixels = Pixels();
    const Bytes file = GetParam().Write(pixels);
    ASSERT_FALSE(file.empty());
    const Ref<Image> image = DecodeImage(file, 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width, kWidth);
    EXPECT_EQ(image->Height, kHeight);
    EXPECT_EQ(image->FrameCount, 1);
    ASSERT_EQ(image->Pixels.size(), pixels.size());
    // The transparent column's colour is the encoder's business.
    Bytes expected = pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int c = 0; c < 4; ++c)
            expected[(y * kWidth + kWidth - 1) * 4 + c] = image->Pixels[(y * kWidth + kWidth - 1) * 4 + c];
    EXPECT_LE(Largest(*image, expected, false), GetParam().Tolerance);
    const std::uint8_t columnAlpha = image->Pixels[(kWidth - 1) * 4 + 3];
    EXPECT_EQ(columnAlpha, GetParam().KeepsAlpha ? 0 : 255);
}

// Masking is the format's business only through its own transparency: a
// picture without any gets black masked, one with some keeps its alpha.
TEST_P(EachFormat, MasksBlackOnlyWithoutTransparencyOfItsOwn)
{
    const Ref<Image> image = DecodeImage(GetParam().Write(Pixels()), kDefaultImageFlags);
    ASSERT_TRUE(image);
    const std::uint8_t* black = &image->Pixels[(1 * kWidth + 1) * 4];
    if (GetParam().KeepsAlpha) {
        EXPECT_EQ(black[3], 255);
    } else if (GetParam().Tolerance == 0) {
        // Exactly black: masked, and coloured like its neighbours.
        EXPECT_EQ(black[3], 0);
        EXPECT_GT(black[0], 0);
    }
}

TEST_P(EachFormat, CutShortGivesNoImage)
{
    Bytes file = GetParam().Write(Pixels());
    file.resize(file.size() * 2 / 3);
    EXPECT_FALSE(DecodeImage(file, 0));
    EXPECT_FALSE(DecodeImage(Bytes(file.begin(), file.begin() + 20), 0));
}

INSTANTIATE_TEST_SUITE_P(Formats, EachFormat, ::testing::ValuesIn(Formats()),
                         [](const auto& info) { return info.param.Name; });

TEST(PictureFormats, AreToldByTheirFirstBytes)
{
    const Bytes pixels = Pixels();
    const auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
    const struct {
        Bytes File;
        PictureFormat Format;
        bool Readable;
    } cases[] = {
        {test::WritePng({1, 1, test::PngColour::Rgb},
                        [](int, int) {
                            return test::PngSamples{1, 2, 3};
                        }),
         PictureFormat::Png, true},
        {test::WriteJpeg(kWidth, kHeight, pixels, 90), PictureFormat::Jpeg, true},
        {test::WriteGif(kWidth, kHeight, pixels), PictureFormat::Gif, true},
        {test::WriteBmp(kWidth, kHeight, pixels), PictureFormat::Bmp, true},
        {test::WriteWebp(kWidth, kHeight, pixels, true), PictureFormat::WebP, true},
        {text(std::string("II*\0", 4) + "rest"), PictureFormat::Tiff, false},
        {text(std::string("MM\0*", 4) + "rest"), PictureFormat::Tiff, false},
        {text("<?xml version=\"1.0\"?><svg width=\"4\"/>"), PictureFormat::Svg, false},
        {text("P6\n4 4\n255\n"), PictureFormat::Pnm, false},
        {text(std::string("\0\0\0\x0cjP  \r\n\x87\n", 12)), PictureFormat::Jpeg2000, false},
        {text("8BPS"), PictureFormat::Psd, false},
        {text("hello"), PictureFormat::Unknown, false},
        {{}, PictureFormat::Unknown, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureFormatOf(c.File), c.Format) << PictureFormatName(c.Format);
        EXPECT_EQ(IsReadableFormat(c.Format), c.Readable) << PictureFormatName(c.Format);
    }
}

// The test bed's tileset picture is a PNG: the file loaders read nothing
// else, though the bytes would decode.
TEST(PictureFormats, FileLoadersReadPngOnly)
{
    test::TempDir dir;
    const Bytes jpeg = test::WriteJpeg(kWidth, kHeight, Pixels(), 90);
    dir.Write("tiles.png", jpeg);
    ASSERT_TRUE(DecodeImage(jpeg, kDefaultImageFlags));
    EXPECT_FALSE(LoadImageFile(FromUtf8(dir.File("tiles.png")), kDefaultImageFlags));
    EXPECT_FALSE(LoadImageStrip(FromUtf8(dir.File("tiles.png")), 4, 4, 0, 1, kDefaultImageFlags));
}

// Only the first frame of an animated GIF is read.
TEST(PictureFormats, GifGivesItsFirstFrame)
{
    Bytes first = Pixels(), second = Pixels();
    for (std::size_t i = 0; i < second.size(); i += 4) {
        first[i + 3] = second[i + 3] = 255;
        second[i] = static_cast<std::uint8_t>(255 - second[i]);
    }
    const Ref<Image> image = DecodeImage(test::WriteGif(kWidth, kHeight, first, second), 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(Largest(*image, first, true), 0);
}

// Headers that announce more than the loader takes, or more than their file
// could hold: refused from the header, with nothing large allocated.
TEST(PictureFormats, HostileHeadersAreRefusedBeforeAllocating)
{
    const Bytes pixels = Pixels();
    // A GIF's logical screen of 65535 x 65535, and one of 8192 x 8192 (within
    // the pixel bound, far more than a file of a few dozen bytes could fill).
    const auto gifScreen = [&](int side) {
        Bytes gif = test::WriteGif(kWidth, kHeight, pixels);
        gif[6] = gif[8] = static_cast<std::uint8_t>(side & 0xFF);
        gif[7] = gif[9] = static_cast<std::uint8_t>(side >> 8);
        return gif;
    };
    // A BMP of 30000 x 30000, and one whose rows are not all there.
    const auto bmpSize = [&](std::int32_t width, std::int32_t height) {
        Bytes bmp = test::WriteBmp(kWidth, kHeight, pixels);
        for (int i = 0; i < 4; ++i) {
            bmp[18 + i] = static_cast<std::uint8_t>(width >> (8 * i));
            bmp[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
        }
        return bmp;
    };
    // A JPEG whose frame header says 65000 x 65000.
    Bytes jpeg = test::WriteJpeg(kWidth, kHeight, pixels, 90);
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = jpeg[i + 7] = 0xFD;
            jpeg[i + 6] = jpeg[i + 8] = 0xE8;
            break;
        }
    const struct {
        std::string Name;
        Bytes File;
    } cases[] = {
        {"gif 65535", gifScreen(65535)},
        {"gif 8192", gifScreen(8192)},
        {"bmp 30000", bmpSize(30000, 30000)},
        {"bmp -30000", bmpSize(30000, -30000)},
        {"bmp rows missing", bmpSize(kWidth, 100)},
        {"jpeg 65000", jpeg},
    };
    for (const auto& c : cases) {
        const test::AllocationMeter meter;
        EXPECT_FALSE(DecodeImage(c.File, 0)) << c.Name;
        EXPECT_LT(meter.PeakGrowth(), 1 << 20) << c.Name;
    }
}

// Memory running out inside a decoder is not taken for a broken file.
TEST(PictureFormats, MemoryRunningOutIsRaisedNotTakenForABrokenFile)
{
    const Bytes pixels = Pixels();
    for (const Bytes& file :
         {test::WriteJpeg(kWidth, kHeight, pixels, 90), test::WriteGif(kWidth, kHeight, pixels),
          test::WriteWebp(kWidth, kHeight, pixels, true), test::WriteBmp(kWidth, kHeight, pixels)}) {
        bool raised = false;
        for (std::int64_t skip = 0; skip < 64; ++skip) {
            const test::AllocationFailure failure(skip);
            try {
                const Ref<Image> image = DecodeImage(file, kDefaultImageFlags);
                if (!failure.Happened()) {
                    EXPECT_TRUE(image) << PictureFormatName(PictureFormatOf(file));
                    break;
                }
                EXPECT_FALSE(image) << PictureFormatName(PictureFormatOf(file)) << " after " << skip << " allocations";
            } catch (const std::bad_alloc&) {
                raised = true;
            }
        }
        EXPECT_TRUE(raised) << PictureFormatName(PictureFormatOf(file));
    }
}

}  // namespace
}  // namespace kzm
