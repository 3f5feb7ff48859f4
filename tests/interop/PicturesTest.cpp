// Tile pictures as real maps hold them: in each format Tiled reads, embedded
// in the map, or missing. The import draws what tmxrasterizer draws, and a
// picture it cannot use is a clear error with exit 1.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/Image.h"
#include "interop/LayerData.h"
#include "tests/interop/InteropSupport.h"
#include "tests/support/PictureWriter.h"
#include "tests/support/TestFiles.h"

namespace kzm::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Tmx(const std::string& body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="4" height="3" tilewidth="16" tileheight="16">
)" + body + "\n</map>\n";
}

// Every tile of a 4 x 2 tileset, some flipped, and an empty cell.
const std::string kLayer =
    R"(<layer name="a" width="4" height="3"><data encoding="csv">1,2,3,4,5,6,7,8,2147483649,1073741826,536870915,0</data></layer>)";

std::string TilesetOf(const std::string& image)
{
    return R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="8" columns="4">)" + image +
           "</tileset>";
}

std::string Embedded(const Bytes& file, const std::string& format, const std::string& compression = "")
{
    const std::string packed =
        interop::EncodeBase64(interop::Compress(file, interop::ParseCompression(compression, "test")));
    return R"(<image format=")" + format + R"("><data encoding="base64")" +
           (compression.empty() ? "" : R"( compression=")" + compression + "\"") + ">" + packed + "</data></image>";
}

// The tileset picture of the interop tests (4 x 2 tiles of 16 x 16, with
// transparent holes) as RGBA, to encode in each format.
Bytes TilesetPixels()
{
    const Bytes png = TilesetPng(4, 2, 16, 16);
    return DecodeImage(png, 0)->Pixels;
}

struct PictureCase {
    std::string Name;
    std::string File;  // the tileset picture's name
    std::function<Bytes(const Bytes& rgba)> Write;
};

class EachPictureFormat : public ::testing::TestWithParam<PictureCase> {};

TEST_P(EachPictureFormat, ImportDrawsAsTiledDraws)
{
    const PictureCase& c = GetParam();
    TempDir dir;
    const Bytes picture = c.Write(TilesetPixels());
    ASSERT_FALSE(picture.empty());
    dir.Write(c.File, picture);
    const std::string source = WriteText(
        dir, "m.tmx", Tmx(TilesetOf(R"(<image source=")" + c.File + R"(" width="64" height="32"/>)") + kLayer));
    const ToolRun run = Import(source, dir.File("out"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const Picture ours = RenderWhole(dir.File("out/NewWorld.kzm"));
    const PictureDifference difference = Compare(ours, Rasterize(source));
    ASSERT_TRUE(difference.SameSize);
    EXPECT_EQ(difference.Pixels, 0) << "largest difference " << difference.Largest;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EachPictureFormat,
    ::testing::Values(
        PictureCase{"Jpeg", "tiles.jpg", [](const Bytes& p) { return WriteJpeg(64, 32, p, 85); }},
        PictureCase{"ProgressiveJpeg", "tiles.jpeg", [](const Bytes& p) { return WriteJpeg(64, 32, p, 60, true); }},
        PictureCase{"CmykJpeg", "tiles.jpg", [](const Bytes& p) { return WriteJpeg(64, 32, p, 90, false, true); }},
        PictureCase{"Gif", "tiles.gif", [](const Bytes& p) { return WriteGif(64, 32, p); }},
        PictureCase{"Bmp", "tiles.bmp", [](const Bytes& p) { return WriteBmp(64, 32, p); }},
        PictureCase{"WebpLossless", "tiles.webp", [](const Bytes& p) { return WriteWebp(64, 32, p, true); }},
        PictureCase{"WebpLossy", "tiles.webp", [](const Bytes& p) { return WriteWebp(64, 32, p, false, 75); }},
        // A name that says PNG does not matter: the bytes say JPEG.
        PictureCase{"JpegNamedPng", "tiles.png", [](const Bytes& p) { return WriteJpeg(64, 32, p, 90); }}),
    [](const auto& info) { return info.param.Name; });

// Pictures held in the map itself: a collection tile's and an image layer's,
// each in another format.
TEST(EmbeddedPictures, DrawAsTiledDraws)
{
    TempDir dir;
    dir.Write("tiles.png", TilesetPng(4, 2, 16, 16));
    const Bytes tiles = TilesetPixels();
    const std::string map =
        Tmx(TilesetOf(R"(<image source="tiles.png" width="64" height="32"/>)") +
            R"(<tileset firstgid="9" name="c" tilewidth="24" tileheight="24" tilecount="1" columns="0"><tile id="0">)" +
            Embedded(WriteJpeg(64, 32, tiles, 90), "jpg") + "</tile></tileset>" + kLayer +
            R"(<imagelayer name="back" offsetx="5" offsety="3">)" + Embedded(WriteGif(64, 32, tiles), "gif") +
            R"(</imagelayer><objectgroup name="o"><object id="1" gid="9" x="0" y="44"/></objectgroup>)");
    const std::string source = WriteText(dir, "m.tmx", map);
    const ToolRun run = Import(source, dir.File("out"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const Picture ours = RenderWhole(dir.File("out/NewWorld.kzm"));
    // tmxrasterizer widens its picture by the image layer's offset.
    const PictureDifference difference = Compare(ours, Crop(Rasterize(source), 0, 0, ours.Width, ours.Height));
    ASSERT_TRUE(difference.SameSize);
    EXPECT_EQ(difference.Pixels, 0) << "largest difference " << difference.Largest;
}

// A tileset's own picture embedded, plain or compressed as layer data is,
// draws as the same picture in a file does in Tiled. (Tiled itself draws an
// embedded tileset picture as missing, and does not inflate compressed ones.)
TEST(EmbeddedPictures, TilesetPictureDrawsAsTheSameFile)
{
    TempDir dir;
    const Bytes png = TilesetPng(4, 2, 16, 16);
    dir.Write("tiles.png", png);
    const Picture tiled = Rasterize(
        WriteText(dir, "file.tmx", Tmx(TilesetOf(R"(<image source="tiles.png" width="64" height="32"/>)") + kLayer)));
    for (const std::string compression : {"", "zlib", "gzip", "zstd"}) {
        const std::string name = compression.empty() ? "plain" : compression;
        const ToolRun run = Import(
            WriteText(dir, name + ".tmx", Tmx(TilesetOf(Embedded(png, "png", compression)) + kLayer)), dir.File(name));
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(Compare(RenderWhole(dir.File(name + "/NewWorld.kzm")), tiled).Pixels, 0) << name;
    }
}

// Tiled draws a map whose image layer's picture is missing without that
// layer; the import says so and does the same.
TEST(MissingPictures, AnImageLayerIsLeftOutAndNamed)
{
    TempDir dir;
    dir.Write("tiles.png", TilesetPng(4, 2, 16, 16));
    const std::string source =
        WriteText(dir, "m.tmx",
                  Tmx(TilesetOf(R"(<image source="tiles.png" width="64" height="32"/>)") + kLayer +
                      R"(<imagelayer name="sky"><image source="gone.png" width="50" height="30"/></imagelayer>)"));
    const ToolRun run = Import(source, dir.File("out"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("image layer \"sky\" left out: its picture " + dir.File("gone.png") + " is missing"),
              std::string::npos)
        << run.Err;
    const Picture ours = RenderWhole(dir.File("out/NewWorld.kzm"));
    EXPECT_EQ(Compare(ours, Rasterize(source)).Pixels, 0);
}

struct BadPicture {
    std::string Name;
    std::string Image;            // the tileset's <image> element
    std::function<Bytes()> File;  // written as tiles.pic
    std::string Expected;         // in the error, after the picture's name
};

std::vector<BadPicture> BadPictures()
{
    const auto cut = [](Bytes file) {
        file.resize(file.size() / 2);
        return file;
    };
    const auto scrambled = [](Bytes file) {
        for (std::size_t i = file.size() / 3; i < file.size(); i += 7)
            file[i] ^= 0x5A;
        return file;
    };
    const std::string file = R"(<image source="tiles.pic"/>)";
    return {
        {"CutJpeg", file, [=] { return cut(WriteJpeg(64, 32, TilesetPixels(), 90)); }, "a damaged JPEG file"},
        {"ScrambledJpeg", file, [=] { return scrambled(WriteJpeg(64, 32, TilesetPixels(), 90)); },
         "a damaged JPEG file"},
        {"CutGif", file, [=] { return cut(WriteGif(64, 32, TilesetPixels())); }, "a damaged GIF file"},
        {"CutWebp", file, [=] { return cut(WriteWebp(64, 32, TilesetPixels(), true)); }, "a damaged WebP file"},
        // Lossy WebP has no checksum: damage past its headers decodes to other
        // colours, as in any reader. Its frame's start code is checked.
        {"WebpBadStartCode", file,
         [] {
             Bytes webp = WriteWebp(64, 32, TilesetPixels(), false);
             for (std::size_t i = 12; i + 3 < webp.size(); ++i)
                 if (webp[i] == 0x9D && webp[i + 1] == 0x01 && webp[i + 2] == 0x2A) {
                     webp[i] = 0;
                     break;
                 }
             return webp;
         },
         "a damaged WebP file"},
        {"Tiff", file, [] { return Bytes{'I', 'I', '*', 0, 8, 0, 0, 0}; },
         "a TIFF picture, a format no decoder here reads (they read PNG, JPEG, GIF, BMP, WebP)"},
        {"NotAPicture", file,
         [] {
             return Bytes{'h', 'i'};
         },
         "not a picture in a format read here"},
        {"EmbeddedNotBase64", R"(<image format="png"><data encoding="csv">1,2</data></image>)", [] { return Bytes{}; },
         "embedded picture data must be base64, not \"csv\""},
        {"EmbeddedBadBase64", R"(<image format="png"><data encoding="base64">#!</data></image>)",
         [] { return Bytes{}; }, "the embedded picture is not valid base64"},
        {"EmbeddedBroken", Embedded(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16}, "jpg"), [] { return Bytes{}; },
         "a damaged JPEG file"},
    };
}

class ImportRefusesPicture : public ::testing::TestWithParam<BadPicture> {};

TEST_P(ImportRefusesPicture, WithAClearErrorAndStatus1)
{
    const BadPicture& c = GetParam();
    TempDir dir;
    dir.Write("tiles.pic", c.File());
    const std::string source = WriteText(
        dir, "m.tmx",
        Tmx(R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16">)" + c.Image + "</tileset>" + kLayer));
    const ToolRun run = Import(source, dir.File("out"));
    EXPECT_EQ(run.Status, 1);
    // A file is named as the map names it; an embedded picture by its place.
    const std::string name = c.Image.find("source") != std::string::npos ? "cannot read image " + dir.File("tiles.pic")
                                                                         : source + " (line 3";
    EXPECT_NE(run.Err.find(name), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(c.Expected), std::string::npos) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out/NewWorld.kzm")));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ImportRefusesPicture, ::testing::ValuesIn(BadPictures()),
                         [](const auto& info) { return info.param.Name; });

// 129 MiB of zeros in 129 KiB of zlib: inflating stops at the bound.
TEST(EmbeddedPictures, InflatingPastTheBoundIsRefused)
{
    TempDir dir;
    const std::string source =
        WriteText(dir, "m.tmx", Tmx(TilesetOf(Embedded(Bytes(std::size_t{129} << 20, 0), "png", "zlib")) + kLayer));
    const ToolRun run = Import(source, dir.File("out"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("the embedded picture inflates past the 134217728 bytes an embedded picture may take"),
              std::string::npos)
        << run.Err;
}

}  // namespace
}  // namespace kzm::test
