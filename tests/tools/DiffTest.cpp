// kzm diff: two maps drawn whole and compared, with its exit statuses.
#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "image/Image.h"
#include "mapdata/KzmWriter.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/MapFixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/RunTool.h"
#include "tests/tools/WrittenPng.h"

namespace kzm {
namespace {

using test::MakeTile;
using test::Rgba;

// Three 32 x 32 frames: red, green, blue.
std::vector<std::uint8_t> TilesetPng()
{
    std::vector<std::uint8_t> rgba;
    const Rgba colours[] = {test::kRed, test::kGreen, test::kBlue};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 96; ++x) {
            const Rgba c = colours[x / 32];
            rgba.insert(rgba.end(), {c.R, c.G, c.B, 255});
        }
    return EncodePng(96, 32, rgba, false);
}

// A 6 x 4 grid of 32-pixel cells with a few tiles on two layers.
Ref<TRKLevel> Level(int columns = 6, int rows = 4)
{
    Ref<TRKLevel> level = test::GridLevel(columns, rows, 2);
    const Ref<TRKTileset> tileset = FindTileset(*level->Tilesets, 0);
    tileset->ImagePath = u"resource0.png";
    level->AddTile(MakeTile(0, 0, 0));
    level->AddTile(MakeTile(64, 32, 1));
    level->AddTile(MakeTile(64, 32, 2, 1));
    level->AddTile(MakeTile(128, 96, 0));
    return level;
}

class KzmDiff : public testing::Test {
protected:
    // Writes a map and its tileset into a folder of its own.
    std::string Map(const std::string& name, const TRKLevel& level)
    {
        const std::string folder = Dir.File(name);
        std::filesystem::create_directories(folder);
        Dir.Write(name + "/resource0.png", TilesetPng());
        EXPECT_TRUE(WriteKzmFile(folder + "/NewWorld.kzm", level));
        return folder + "/NewWorld.kzm";
    }
    nlohmann::json Diff(const std::string& a, const std::string& b, int status, const std::string& options = "")
    {
        const test::ToolRun run = test::RunKzm("diff '" + a + "' '" + b + "' -o '" + Out + "' --json " + options);
        EXPECT_EQ(run.Status, status) << run.Err;
        return run.Status == 0 || run.Status == 1 ? nlohmann::json::parse(run.Out) : nlohmann::json();
    }
    // The pixels in which two render --whole pictures differ.
    std::int64_t PlainComparison(const std::string& a, const std::string& b)
    {
        const std::string pa = Dir.File("a.png"), pb = Dir.File("b.png");
        EXPECT_EQ(test::RunKzm("render --whole '" + a + "' -o '" + pa + "'").Status, 0);
        EXPECT_EQ(test::RunKzm("render --whole '" + b + "' -o '" + pb + "'").Status, 0);
        const test::WrittenPng first = test::ReadWrittenPng(pa), second = test::ReadWrittenPng(pb);
        EXPECT_EQ(first.Rgba.size(), second.Rgba.size());
        std::int64_t changed = 0;
        for (std::size_t i = 0; i + 3 < first.Rgba.size() && i + 3 < second.Rgba.size(); i += 4)
            changed += first.Rgba[i] != second.Rgba[i] || first.Rgba[i + 1] != second.Rgba[i + 1] ||
                       first.Rgba[i + 2] != second.Rgba[i + 2] || first.Rgba[i + 3] != second.Rgba[i + 3];
        return changed;
    }
    test::TempDir Dir;
    const std::string Out = Dir.File("diff.png");
};

TEST_F(KzmDiff, EqualMapsExitZeroWithNoChangedPixel)
{
    const std::string a = Map("a", *Level()), b = Map("b", *Level());
    const nlohmann::json result = Diff(a, b, 0);
    EXPECT_TRUE(result["equal"].get<bool>());
    EXPECT_EQ(result["changed_pixels"], 0);
    EXPECT_TRUE(result["changed"].empty());
    const test::WrittenPng picture = test::ReadWrittenPng(Out);
    EXPECT_EQ(picture.Width, 6 * 32);
    EXPECT_EQ(picture.Height, 4 * 32);
}

TEST_F(KzmDiff, ChangedTilesAreCountedAndBoxedWhereTheyAre)
{
    struct Case {
        const char* Name;
        std::function<void(TRKLevel&)> Change;
        std::vector<std::array<int, 4>> Cells;  // left, top, right, bottom, right and bottom not included
    };
    const auto tile = [](TRKLevel& level, int index) { return As<TRKTile>(level.Tiles->Entries()[index]); };
    const Case cases[] = {
        {"Moved", [&](TRKLevel& l) { tile(l, 3)->X = 160; }, {{4, 3, 6, 4}}},
        {"Added", [](TRKLevel& l) { l.AddTile(MakeTile(32, 96, 2)); }, {{1, 3, 2, 4}}},
        {"Removed", [&](TRKLevel& l) { l.Tiles->Remove(tile(l, 0)); }, {{0, 0, 1, 1}}},
        {"AnotherFrame", [&](TRKLevel& l) { tile(l, 2)->Frame = 0; }, {{2, 1, 3, 2}}},
        {"TwoApart", [&](TRKLevel& l) { tile(l, 0)->Frame = 2, tile(l, 3)->Frame = 1; }, {{0, 0, 1, 1}, {4, 3, 5, 4}}},
    };
    const std::string a = Map("a", *Level());
    for (const Case& c : cases) {
        const Ref<TRKLevel> changed = Level();
        c.Change(*changed);
        const std::string b = Map(c.Name, *changed);
        const nlohmann::json result = Diff(a, b, 1);
        EXPECT_FALSE(result["equal"].get<bool>()) << c.Name;
        EXPECT_EQ(result["changed_pixels"].get<std::int64_t>(), PlainComparison(a, b)) << c.Name;
        ASSERT_EQ(result["changed"].size(), c.Cells.size()) << c.Name << ' ' << result.dump();
        for (std::size_t i = 0; i < c.Cells.size(); ++i) {
            const nlohmann::json& cells = result["changed"][i]["cells"];
            EXPECT_EQ((std::array<int, 4>{cells["left"], cells["top"], cells["right"], cells["bottom"]}), c.Cells[i])
                << c.Name << ' ' << i;
        }
    }
}

TEST_F(KzmDiff, MapsOfDifferentSizesCompareOverTheUnionOfTheirGrids)
{
    // The same tiles on a wider, shorter grid draw the same where both
    // grids reach; a tile past the narrow one's right edge is a change.
    const Ref<TRKLevel> wide = Level(8, 2);
    EXPECT_EQ(Diff(Map("a", *Level()), Map("wide", *wide), 0)["changed_pixels"], 0);
    wide->AddTile(MakeTile(224, 0, 1));
    const nlohmann::json result = Diff(Map("a", *Level()), Map("wider", *wide), 1, "--size 128");
    EXPECT_EQ(result["map"]["right"], 8 * 32);
    EXPECT_EQ(result["map"]["bottom"], 4 * 32);
    EXPECT_EQ(result["width"], 128);
    EXPECT_EQ(result["height"], 64);
}

TEST_F(KzmDiff, ATiledMapDrawsAsItsOwnImport)
{
    std::filesystem::create_directories(Dir.File("tiled"));
    Dir.Write("tiled/tiles.png", TilesetPng());
    const std::string tmx = Dir.File("tiled/map.tmx");
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="3" height="2" tilewidth="32" tileheight="32">
 <tileset firstgid="1" name="t" tilewidth="32" tileheight="32" tilecount="3" columns="3">
  <image source="tiles.png" width="96" height="32"/>
 </tileset>
 <layer id="1" name="ground" width="3" height="2"><data encoding="csv">1,2,3,0,2147483650,1</data></layer>
</map>
)";
    Dir.Write("tiled/map.tmx", std::vector<std::uint8_t>(text.begin(), text.end()));
    ASSERT_EQ(test::RunKzm("import '" + tmx + "' -o '" + Dir.File("imported") + "'").Status, 0);
    const nlohmann::json result = Diff(tmx, Dir.File("imported/NewWorld.kzm"), 0);
    EXPECT_EQ(result["width"], 96);
}

TEST_F(KzmDiff, UsageErrorsAndUnreadableMapsExitTwo)
{
    const std::string a = Map("a", *Level());
    Diff(a, a, 2, "--size 64 --scale 2");
    Diff(a, a, 2, "--scale 17");
    Diff(a, Dir.File("missing.kzm"), 2);
    const test::ToolRun run = test::RunKzm("diff '" + a + "' '" + Dir.File("missing.tmx") + "' -o '" + Out + "'");
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("missing.tmx"), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace kzm
