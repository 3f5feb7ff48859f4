// kzm export: Tiled opens what it writes and draws it as the engine does, and
// an export imported again draws as the map it came from, keeping its tiles'
// layers and extra values.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "image/Image.h"
#include "interop/TiledExport.h"
#include "interop/TiledMap.h"
#include "interop/TiledWrite.h"
#include "mapdata/KzmAdditions.h"
#include "mapdata/KzmWriter.h"
#include "mapdata/TKZMReader.h"
#include "tests/interop/InteropSupport.h"
#include "tests/support/PictureWriter.h"
#include "tests/support/TestFiles.h"

namespace kzm::test {
namespace {

// 8 frames of 32 x 32 in an RGB picture: black is the engine's mask, and
// each frame has a black hole and an off-centre mark so flips show.
std::vector<std::uint8_t> MaskedTileset()
{
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            const int frame = (y / 32) * 4 + x / 32, u = x % 32, v = y % 32;
            std::uint8_t r = static_cast<std::uint8_t>(40 + frame * 25),
                         g = static_cast<std::uint8_t>(200 - frame * 20),
                         b = static_cast<std::uint8_t>(60 + (frame % 3) * 70);
            if (u < 6 && v < 4)
                r = g = b = 250;
            if (u >= 12 && u < 20 && v >= 20 && v < 28)
                r = g = b = 0;
            rgb.insert(rgb.end(), {r, g, b, 255});
        }
    return EncodePng(128, 64, rgb, false);
}

// A random map of 12 x 10 cells of 32 pixels in three layers: tiles on the
// grid, off it, mirrored, scaled, overlapping, some with extra values.
Ref<TRKLevel> RandomLevel(unsigned seed)
{
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto level = std::make_shared<TRKLevel>();
    TRKMapDimensions& d = *level->GetDimensions();
    d.Name = u"Random";
    d.Columns = 12;
    d.Rows = 10;
    d.TileWidth = d.TileHeight = 32;
    d.LayerCount = 3;
    auto tileset = std::make_shared<TRKTileset>();
    tileset->ImagePath = u"resource0.png";
    tileset->FrameWidth = tileset->FrameHeight = 32;
    level->AddTileset(tileset);
    for (int i = 0; i < 140; ++i) {
        auto tile = std::make_shared<TRKTile>();
        tile->Frame = pick(8);
        tile->Layer = pick(3);
        tile->Width = tile->Height = 32;
        tile->ScaleX = tile->ScaleY = 1.0f;
        tile->X = pick(12) * 32;
        tile->Y = pick(10) * 32;
        switch (pick(6)) {
        case 0:  // off the grid
            tile->X += pick(31) - 15;
            tile->Y += pick(31) - 15;
            break;
        case 1:  // mirrored, drawn to the left of or above its position
            tile->ScaleX = pick(2) ? -1.0f : 1.0f;
            tile->ScaleY = tile->ScaleX > 0 ? -1.0f : (pick(2) ? -1.0f : 1.0f);
            tile->X += 32;
            break;
        case 2:  // scaled
            tile->ScaleX = tile->ScaleY = 2.0f;
            break;
        case 3:  // extra values
            tile->PropA = static_cast<std::int32_t>(random());
            tile->PropB = -7;
            tile->PropF = 1 << 30;
            tile->PropG = 0.1f;
            tile->PropH = -3.5e-7f;
            break;
        default:
            break;
        }
        level->AddTile(tile);
    }
    return level;
}

// Layer and the eight extra values of every tile, sorted: what must survive.
using Extras = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t, float, float>;
std::vector<Extras> ExtrasOf(const std::string& map)
{
    const Ref<TRespReadKZM> read = TKZMReader::Read(FromUtf8(map));
    std::vector<Extras> extras;
    for (const auto& entry : read->GetLevel()->GetTiles()->Entries()) {
        const TRKTile& t = *As<TRKTile>(entry);
        extras.emplace_back(t.Layer, t.PropA, t.PropB, t.PropC, t.PropD, t.PropE, t.PropF, t.PropG, t.PropH);
    }
    std::sort(extras.begin(), extras.end());
    return extras;
}

class ExportRandomMap : public ::testing::TestWithParam<unsigned> {};

TEST_P(ExportRandomMap, TiledDrawsItAsTheEngineAndARoundTripKeepsEverything)
{
    TempDir dir;
    dir.Write("resource0.png", MaskedTileset());
    const Ref<TRKLevel> level = RandomLevel(GetParam());
    const std::string map = dir.File("map.kzm");
    ASSERT_TRUE(WriteKzmFile(map, *level));
    const Picture engine = RenderWhole(map);

    for (const std::string out : {"out.tmx", "out.tmj"}) {
        SCOPED_TRACE(out);
        const ToolRun run = RunKzm("export '" + map + "' -o '" + dir.File(out) + "'");
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_TRUE(Succeeds("QT_QPA_PLATFORM=offscreen tiled --export-map '" + dir.File(out) + "' '" +
                             dir.File("check.tmj") + "'"));
        // Scaled tiles are smoothed differently at their edges.
        const PictureDifference tiled = Compare(Rasterize(dir.File(out)), engine, 24);
        ASSERT_TRUE(tiled.SameSize);
        EXPECT_LE(tiled.Pixels, 400) << "largest difference " << tiled.Largest;

        const std::string back = dir.File(out + ".back");
        const ToolRun import = Import(dir.File(out), back);
        ASSERT_EQ(import.Status, 0) << import.Err;
        const PictureDifference again = Compare(RenderWhole(back + "/NewWorld.kzm"), engine);
        ASSERT_TRUE(again.SameSize);
        EXPECT_EQ(again.Pixels, 0) << "largest difference " << again.Largest;
        EXPECT_EQ(ExtrasOf(back + "/NewWorld.kzm"), ExtrasOf(map));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ExportRandomMap, ::testing::Values(1u, 2u, 3u));

TileAnimation Animation(std::int32_t still, std::vector<AnimationFrame> frames, std::int32_t tileset = 0)
{
    return {tileset, still, std::move(frames)};
}

// The random map animated: Tiled plays the export as the engine plays the
// map, at every moment, and the export imported again animates as the map.
// Animations Tiled cannot show are left out and counted.
TEST(ExportAnimations, TiledPlaysThemAndARoundTripKeepsThem)
{
    TempDir dir;
    dir.Write("resource0.png", MaskedTileset());
    KzmAdditions additions;
    additions.Animations->Add(Animation(0, {{1, 100}, {2, 100}, {0, 100}}));
    additions.Animations->Add(Animation(3, {{4, 50}, {5, 150}, {3, 70}}));
    additions.Animations->Add(Animation(6, {{7, 60}, {6, 0}}));
    additions.Animations->Add(Animation(1, {{2, 10}}, 5));  // no tileset 5
    additions.Animations->Add(Animation(100, {{1, 10}}));   // no frame 100 in the picture
    const std::string map = dir.File("map.kzm");
    dir.Write("map.kzm", EncodeKzm(*RandomLevel(4), {{}, EncodeKzmAdditions(additions)}));
    const std::int64_t moments[] = {0, 50, 51, 100, 101, 200, 271, 301};

    for (const std::string out : {"out.tmx", "out.tmj"}) {
        SCOPED_TRACE(out);
        const ToolRun run = RunKzm("export '" + map + "' -o '" + dir.File(out) + "'");
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Out.find(", 3 animations"), std::string::npos) << run.Out;
        for (const std::string line :
             {"kzm export: 1 animations left out: no tileset with a picture for their TilesetId",
              "kzm export: 1 animations left out: a frame outside their tileset's picture"})
            EXPECT_NE(run.Err.find(line), std::string::npos) << line << " in\n" << run.Err;
        EXPECT_TRUE(Succeeds("QT_QPA_PLATFORM=offscreen tiled --export-map '" + dir.File(out) + "' '" +
                             dir.File("check.tmj") + "'"));
        const std::string back = dir.File(out + ".back");
        const ToolRun import = Import(dir.File(out), back);
        ASSERT_EQ(import.Status, 0) << import.Err;
        for (const std::int64_t ms : moments) {
            const Picture engine = RenderWholeAt(map, ms);
            // Scaled tiles are smoothed differently at their edges.
            const PictureDifference tiled =
                Compare(Rasterize(dir.File(out), "--advance-animations " + std::to_string(ms)), engine, 24);
            ASSERT_TRUE(tiled.SameSize);
            EXPECT_LE(tiled.Pixels, 400) << ms << " ms: largest difference " << tiled.Largest;
            const PictureDifference again = Compare(RenderWholeAt(back + "/NewWorld.kzm", ms), engine);
            ASSERT_TRUE(again.SameSize);
            EXPECT_EQ(again.Pixels, 0) << ms << " ms: largest difference " << again.Largest;
        }
    }
}

// Additions the reader refuses leave the map as the test bed shows it: it
// exports without animations, and says why.
TEST(ExportAnimations, RefusedAdditionsExportTheStillsAndSayWhy)
{
    TempDir dir;
    dir.Write("resource0.png", MaskedTileset());
    std::vector<std::uint8_t> refused(std::begin(kKzmAdditionsMagic), std::end(kKzmAdditionsMagic));
    refused.insert(refused.end(), {1, 0, 0, 0, 'A', 'N', 'I', 'M', 100, 0, 0, 0});  // a chunk cut short
    dir.Write("map.kzm", EncodeKzm(*RandomLevel(5), {{}, refused}));
    const ToolRun run = RunKzm("export '" + dir.File("map.kzm") + "' -o '" + dir.File("out.tmx") + "'");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("kzm export: the map's additions are refused: a chunk length 100 is more than the "
                           "additions hold or than 2147483647; exported without its animations and game data\n"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(ReadAll(dir.File("out.tmx")).find("<animation>"), std::string::npos);
}

// kzm export streams the map: its tiles walked from the file instead of
// listed make the very same Tiled map, and a walk that fails is an error.
TEST(ExportWalkedTiles, MakeTheMapTheListedOnesMake)
{
    TempDir dir;
    dir.Write("resource0.png", MaskedTileset());
    const std::vector<interop::ExportPicture> pictures{{0, dir.File("resource0.png")}};
    const std::string out = dir.File("out.tmx");
    for (unsigned seed : {1u, 2u, 3u}) {
        const Ref<TRKLevel> level = RandomLevel(seed);
        TRKLevel header;
        header.SetContents(level->Dimensions, level->Tilesets, std::make_shared<ObjectList>());
        const auto walk = [&level](const interop::ExportTileVisit& visit) {
            for (const Ref<Object>& entry : level->Tiles->Entries())
                visit(*As<TRKTile>(entry));
            return true;
        };
        const interop::ExportResult listed = interop::ExportLevel(*level, pictures, out);
        const interop::ExportResult walked = interop::ExportLevel(header, pictures, out, walk);
        EXPECT_EQ(interop::WriteTmx(walked.Map, "csv"), interop::WriteTmx(listed.Map, "csv")) << seed;
        EXPECT_EQ(walked.Skipped, listed.Skipped) << seed;
    }
    const auto failing = [](const interop::ExportTileVisit&) { return false; };
    EXPECT_THROW(interop::ExportLevel(*RandomLevel(1), pictures, out, failing), interop::TiledError);
}

TEST(ExportSampleWorld, TiledOpensItAndDrawsItAsTheEngine)
{
    TempDir dir;
    ASSERT_EQ(RunKzm("sample '" + dir.Path() + "'").Status, 0);
    const ToolRun run = RunKzm("export '" + dir.File("NewWorld.kzm") + "' -o '" + dir.File("world.tmx") + "'");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(Succeeds("QT_QPA_PLATFORM=offscreen tiled --export-map '" + dir.File("world.tmx") + "' '" +
                         dir.File("check.tmj") + "'"));
    const PictureDifference difference =
        Compare(Rasterize(dir.File("world.tmx")), RenderWhole(dir.File("NewWorld.kzm")), 24);
    ASSERT_TRUE(difference.SameSize);
    // The sample's scaled trees and bushes: edges smoothed differently.
    EXPECT_LE(difference.Pixels, 2000) << "largest difference " << difference.Largest;
}

// A tileset picture given in another format is copied as it is, under its
// own suffix, so Tiled (which goes by the bytes) and a person (who goes by
// the name) both read it as what it is.
TEST(ExportSampleWorld, KeepsAJpegTilesetAJpeg)
{
    TempDir dir;
    ASSERT_EQ(RunKzm("sample '" + dir.Path() + "'").Status, 0);
    const std::string pngBytes = ReadAll(dir.File("resource0.png"));
    const Ref<Image> png = DecodeImage({reinterpret_cast<const std::uint8_t*>(pngBytes.data()), pngBytes.size()}, 0);
    ASSERT_TRUE(png);
    const std::vector<std::uint8_t> jpeg = WriteJpeg(png->Width, png->Height, png->Pixels, 95);
    dir.Write("tiles.jpg", jpeg);
    const ToolRun run = RunKzm("export '" + dir.File("NewWorld.kzm") + "' -o '" + dir.File("world.tmx") +
                               "' --image 0='" + dir.File("tiles.jpg") + "'");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("world-tileset0.png")));
    EXPECT_EQ(ReadAll(dir.File("world-tileset0.jpg")), std::string(jpeg.begin(), jpeg.end()));
    EXPECT_NE(ReadAll(dir.File("world.tmx")).find("source=\"world-tileset0.jpg\""), std::string::npos);
    EXPECT_TRUE(Rasterize(dir.File("world.tmx")).Width > 0);
}

// Tiles two and three cells tall, cut into cell pieces on import, pile up in
// every column: the export stacks them as deep as one cell holds (ground, then
// three for the trees), not one layer more for every row, and both Tiled and
// the engine draw the export as they draw the map it came from.
TEST(ExportTallTiles, StackAsDeepAsOneCellAndDrawTheSame)
{
    TempDir dir;
    dir.Write("tiles.png", TilesetPng(4, 2, 16, 16));
    dir.Write("tall.png", TilesetPng(2, 1, 16, 32));
    dir.Write("taller.png", TilesetPng(2, 1, 16, 48));
    std::string ground, trees;
    const int columns = 4, rows = 12;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const int tree[] = {11, 9 + row % 2, row % 2 ? 0 : 12, row % 3 ? 2 : 11};
            ground += std::to_string(1 + (row + column) % 8) + ",";
            trees += std::to_string(tree[column]) + ",";
        }
    ground.pop_back();
    trees.pop_back();
    const std::string source = WriteText(dir, "trees.tmx",
                                         R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="4" height="12" tilewidth="16" tileheight="16" infinite="0">
 <tileset firstgid="1" name="tiles" tilewidth="16" tileheight="16" tilecount="8" columns="4"><image source="tiles.png" width="64" height="32"/></tileset>
 <tileset firstgid="9" name="tall" tilewidth="16" tileheight="32" tilecount="2" columns="2"><image source="tall.png" width="32" height="32"/></tileset>
 <tileset firstgid="11" name="taller" tilewidth="16" tileheight="48" tilecount="2" columns="2"><image source="taller.png" width="32" height="48"/></tileset>
 <layer name="ground" width="4" height="12"><data encoding="csv">)" +
                                             ground + R"(</data></layer>
 <layer name="trees" width="4" height="12"><data encoding="csv">)" +
                                             trees + R"(</data></layer>
</map>
)");
    const ToolRun imported = Import(source, dir.File("in"));
    ASSERT_EQ(imported.Status, 0) << imported.Err;
    const Picture engine = RenderWhole(dir.File("in/NewWorld.kzm"));

    const std::string out = dir.File("in/export.tmx");
    const ToolRun run = RunKzm("export '" + dir.File("in/NewWorld.kzm") + "' -o '" + out + "'");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const interop::TiledMap exported = interop::ReadTiledMap(out);
    EXPECT_EQ(
        std::count_if(exported.Layers.begin(), exported.Layers.end(),
                      [](const interop::TiledLayer& layer) { return layer.Type == interop::TiledLayer::Kind::Tiles; }),
        4);

    const PictureDifference tiled = Compare(Rasterize(out), Rasterize(source));
    ASSERT_TRUE(tiled.SameSize);
    EXPECT_EQ(tiled.Pixels, 0) << "largest difference " << tiled.Largest;
    const ToolRun back = Import(out, dir.File("back"));
    ASSERT_EQ(back.Status, 0) << back.Err;
    const PictureDifference again = Compare(RenderWhole(dir.File("back/NewWorld.kzm")), engine);
    ASSERT_TRUE(again.SameSize);
    EXPECT_EQ(again.Pixels, 0) << "largest difference " << again.Largest;
}

// One map stored every way Tiled stores layer data imports to the same files.
TEST(ImportEncodings, TheSameMapInEveryEncodingImportsToIdenticalFiles)
{
    TempDir dir;
    dir.Write("resource0.png", MaskedTileset());
    const std::string map = dir.File("map.kzm");
    ASSERT_TRUE(WriteKzmFile(map, *RandomLevel(7)));
    std::string firstMap, firstAtlas;
    for (const std::string data : {"csv", "base64", "zlib", "gzip", "zstd"})
        for (const std::string extension : {".tmx", ".tmj"}) {
            SCOPED_TRACE(data + extension);
            const std::string out = dir.File(data + extension);
            ASSERT_EQ(RunKzm("export '" + map + "' -o '" + out + "' --data " + data).Status, 0);
            ASSERT_EQ(Import(out, out + ".in").Status, 0);
            const std::string kzm = ReadAll(out + ".in/NewWorld.kzm"), atlas = ReadAll(out + ".in/resource0.png");
            if (firstMap.empty()) {
                firstMap = kzm;
                firstAtlas = atlas;
            }
            EXPECT_EQ(kzm, firstMap);
            EXPECT_EQ(atlas, firstAtlas);
        }
    // And the old XML form, one element a tile, written here from the CSV.
    std::string tmx = ReadAll(dir.File("csv.tmx"));
    const auto open = tmx.find("<data encoding=\"csv\">");
    ASSERT_NE(open, std::string::npos);
    std::string rewritten = tmx.substr(0, open);
    for (std::size_t at = open; at != std::string::npos; at = tmx.find("<data encoding=\"csv\">", at)) {
        const std::size_t start = at + 21, end = tmx.find("</data>", start);
        rewritten += "<data>";
        std::string csv = tmx.substr(start, end - start);
        csv.erase(std::remove(csv.begin(), csv.end(), '\n'), csv.end());
        for (std::size_t i = 0; i < csv.size();) {
            const std::size_t comma = std::min(csv.find(',', i), csv.size());
            rewritten += "<tile gid=\"" + csv.substr(i, comma - i) + "\"/>";
            i = comma + 1;
        }
        rewritten += "</data>";
        at = end + 7;
        const std::size_t next = tmx.find("<data encoding=\"csv\">", at);
        rewritten += tmx.substr(at, next == std::string::npos ? std::string::npos : next - at);
    }
    WriteText(dir, "tiles.tmx", rewritten);
    std::filesystem::copy_file(dir.File("csv-tileset0.png"), dir.File("tiles-tileset0.png"));
    const ToolRun tiles = Import(dir.File("tiles.tmx"), dir.File("tiles.in"));
    ASSERT_EQ(tiles.Status, 0) << tiles.Err;
    EXPECT_EQ(ReadAll(dir.File("tiles.in/NewWorld.kzm")), firstMap);
}

}  // namespace
}  // namespace kzm::test
