// kzm info: the summary of a map and each reason a tile is never drawn.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "image/Image.h"
#include "mapdata/KzmAdditions.h"
#include "mapdata/KzmWriter.h"
#include "tests/support/MapFixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/RunTool.h"

namespace kzm {
namespace {

using test::MakeTile;

// Three 32 x 32 frames in a row.
std::vector<std::uint8_t> ThreeFrames()
{
    // A 96 x 32 picture cut into 32 x 32 frames gives exactly three frames, which is why tile 4's
    // frame 3 lies just past the end and the summary reports "3 frames in the attached image".
    return EncodePng(96, 32, std::vector<std::uint8_t>(96 * 32 * 4, 200), false);
}

// Every tileset shares the same image path and 32 x 32 frames; only the one whose Id the --image
// option names gets a frame count, so tileset 1 is listed without one.
Ref<TRKTileset> Tileset(std::int32_t id)
{
    auto tileset = std::make_shared<TRKTileset>();
    tileset->Id = id;
    tileset->ImagePath = u"art/tiles.png";
    tileset->FrameWidth = tileset->FrameHeight = 32;
    return tileset;
}

// Tile i has problem i (tile 0 has none); the third tileset repeats Id 0.
Ref<TRKLevel> Faulty()
{
    auto level = std::make_shared<TRKLevel>();
    TRKMapDimensions& d = *level->Dimensions;
    d.Name = u"Faulty";
    // 4 x 4 cells of 32 pixels give the "128 x 128 pixels" of the grid line.
    d.Columns = d.Rows = 4;
    d.TileWidth = d.TileHeight = 32;
    // With LayerCount 2, layers 0 and 1 are drawn, so tile 1 on layer 2 sits exactly at the limit.
    d.LayerCount = 2;
    // Ids 0, 1, 0: the tileset at index 2 repeats Id 0 and is reported as "tilesets 2", the index
    // and not the Id.
    for (std::int32_t id : {0, 1, 0})
        level->AddTileset(Tileset(id));
    // MakeTile's arguments as used here are x, y, then frame, layer and TilesetId; tile indices
    // follow the order of AddTile, which the expected "tiles N" lists rely on.
    level->AddTile(MakeTile(0, 0));
    level->AddTile(MakeTile(32, 0, 0, 2));     // 1: layer at LayerCount
    level->AddTile(MakeTile(64, 0, 0, -1));    // 2: negative layer
    level->AddTile(MakeTile(96, 0, 0, 0, 9));  // 3: no tileset 9
    level->AddTile(MakeTile(0, 32, 3));        // 4: frame 3 of 3
    level->AddTile(MakeTile(32, 32, -1));      // 5: negative frame
    auto flat = MakeTile(64, 32);
    flat->ScaleX = 0.0f;  // 6
    level->AddTile(flat);
    auto nan = MakeTile(96, 32);
    nan->ScaleY = std::numeric_limits<float>::quiet_NaN();  // 7
    level->AddTile(nan);
    // This tile sets the bounds: left -10 from its x, bottom 200 + 32 = 232 from its height; the
    // right edge 128 comes from the tiles at x 96 of width 32.
    auto thin = MakeTile(-10, 200);
    thin->Width = 0;  // 8
    level->AddTile(thin);
    return level;
}

// Dir is declared before Map and Image, so it exists when their initialisers call Dir.File; the
// constructor body then writes the faulty map and tiles.png into it.
class KzmInfo : public testing::Test {
protected:
    KzmInfo()
    {
        EXPECT_TRUE(WriteKzmFile(Map, *Faulty()));
        Dir.Write("tiles.png", ThreeFrames());
    }
    std::string Run(const std::string& options, int status)
    {
        // The whole command is one string with the map path in single quotes; the caller's options
        // follow unquoted.
        const test::ToolRun run = test::RunKzm("info '" + Map + "' " + options);
        // The exit status is checked here so each test only passes the status it expects and
        // searches the returned standard output.
        EXPECT_EQ(run.Status, status) << options << "\n" << run.Err;
        return run.Out;
    }
    test::TempDir Dir;
    const std::string Map = Dir.File("faulty.kzm");
    // Only with this option does tileset 0 get a frame count, and only then are frames beyond the
    // image reported.
    const std::string Image = "--image '0=" + Dir.File("tiles.png") + "'";
};

TEST_F(KzmInfo, SummarisesTheMapAndNamesEachProblemWithItsFirstTiles)
{
    // Status 0 despite eight problems: problems alone do not fail the run.
    const std::string out = Run(Image, 0);
    for (const char* line : {
             "name: Faulty\n",
             "version: 1.0.0\n",
             "grid: 4 x 4 cells of 32 x 32 pixels (128 x 128 pixels)\n",
             "layers: 2\n",
             "tiles: 9\n",
             "  layer -1: 1\n  layer 0: 7\n  layer 2: 1\n",
             "tileset 0: \"art/tiles.png\", frames 32 x 32, 3 frames in the attached image\n",
             "tileset 1: \"art/tiles.png\", frames 32 x 32\n",
             "tile bounds: x -10 to 128, y 0 to 232\n",
             "problem: 1 tiles on a layer at or above LayerCount 2 (never drawn): tiles 1\n",
             "problem: 1 tiles on a negative layer (never drawn): tiles 2\n",
             "problem: 1 tiles whose TilesetId no tileset has (never drawn): tiles 3; missing TilesetIds 9 (1 tile)\n",
             "problem: 1 tiles whose Frame is at or beyond their image's frame count (never drawn): tiles 4; frames "
             "beyond the image: tileset 0 (3 frames) frame 3 (1 tile)\n",
             "problem: 1 tiles with a negative Frame (never drawn): tiles 5\n",
             "problem: 2 tiles with a scale of zero or not a finite number (cover nothing): tiles 6, 7\n",
             "problem: 1 tiles of zero Width or Height (drawn only while their corner is inside the view): tiles 8\n",
             "problem: 1 tilesets whose Id an earlier tileset has (never used): tilesets 2\n",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line << "in:\n" << out;
    // --strict turns the same problems into exit status 1.
    Run(Image + " --strict", 1);
}

TEST_F(KzmInfo, JsonHoldsTheSame)
{
    const auto json = nlohmann::json::parse(Run(Image + " --json", 0));
    EXPECT_EQ(json["name"], "Faulty");
    EXPECT_EQ(json["tile_count"], 9);
    EXPECT_EQ(json["tilesets"][0]["frame_count"], 3);
    // Tileset 1 has no attached image, so its frame_count is null rather than absent or zero.
    EXPECT_TRUE(json["tilesets"][1]["frame_count"].is_null());
    EXPECT_EQ(json["tile_bounds"]["left"], -10);
    // Collected into a map keyed by kind, so the comparison checks counts and first tiles but not
    // the order of the problems.
    std::map<std::string, std::pair<int, std::vector<int>>> problems;
    for (const auto& problem : json["problems"])
        problems[problem["kind"]] = {problem["count"], problem["first"]};
    const std::map<std::string, std::pair<int, std::vector<int>>> expected{
        {"layer_at_or_above_layer_count", {1, {1}}},
        {"negative_layer", {1, {2}}},
        {"no_tileset", {1, {3}}},
        {"frame_beyond_image", {1, {4}}},
        {"negative_frame", {1, {5}}},
        {"zero_or_non_finite_scale", {2, {6, 7}}},
        {"zero_size", {1, {8}}},
        {"duplicate_tileset_id", {1, {2}}},
    };
    EXPECT_EQ(problems, expected);
    // Only the missing-tileset and frame-beyond-image kinds carry a "missing" list; every other
    // kind must lack it.
    for (const auto& problem : json["problems"]) {
        if (problem["kind"] == "no_tileset")
            EXPECT_EQ(problem["missing"], nlohmann::json::parse(R"([{"tileset_id": 9, "tiles": 1}])"));
        else if (problem["kind"] == "frame_beyond_image")
            EXPECT_EQ(problem["missing"],
                      nlohmann::json::parse(R"([{"tileset_id": 0, "frame": 3, "frame_count": 3, "tiles": 1}])"));
        else
            EXPECT_FALSE(problem.contains("missing")) << problem;
    }
}

// Without an image nothing says how many frames there are; with many tiles
// of one problem only the first few are listed, and of many missing Ids the
// first sixteen, each with its count.
TEST_F(KzmInfo, ListsTheFirstFiveAndChecksFramesOnlyAgainstAnImage)
{
    // Faulty holds tiles 0 to 8, so the seven layer-5 tiles become 9 to 15 and the tiles with
    // missing Ids start at 16.
    auto level = Faulty();
    for (int i = 0; i < 7; ++i)
        level->AddTile(MakeTile(0, 0, 0, 5));
    // Ids 100 to 119 once each, 100 twice: 21 tiles, plus tile 3 makes 22. Missing Ids 9 and 100
    // to 114 are the first sixteen; 115 to 119 leave 5 tiles as "others".
    for (std::int32_t id = 100; id < 120; ++id)
        for (int copy = 0; copy < (id == 100 ? 2 : 1); ++copy)
            level->AddTile(MakeTile(0, 0, 0, 0, id));
    ASSERT_TRUE(WriteKzmFile(Map, *level));
    // No --image, so no frame count is known and tile 4's frame 3 is not a problem.
    const std::string out = Run("", 0);
    EXPECT_EQ(out.find("frame count"), std::string::npos) << out;
    EXPECT_NE(
        out.find("problem: 8 tiles on a layer at or above LayerCount 2 (never drawn): tiles 1, 9, 10, 11, 12, ...\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("problem: 22 tiles whose TilesetId no tileset has (never drawn): tiles 3, 16, 17, 18, 19, ...; "
                       "missing TilesetIds 9 (1 tile), 100 (2 tiles), 101 (1 tile), "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(", 114 (1 tile), and others (5 tiles)\n"), std::string::npos) << out;
}

// A clean map with the animations its additions carry, one of them on a
// missing tileset; or with additions the reader refuses.
std::vector<std::uint8_t> AnimatedMap(std::vector<std::uint8_t> additions)
{
    // A one-cell map with one tile on tileset 0, encoded with the given additions bytes.
    auto level = std::make_shared<TRKLevel>();
    level->Dimensions->Columns = level->Dimensions->Rows = 1;
    level->AddTileset(Tileset(0));
    level->AddTile(MakeTile(0, 0));
    return EncodeKzm(*level, {{}, std::move(additions)});
}

TEST_F(KzmInfo, ListsTheAnimationsAndWhatKeepsThemFromPlaying)
{
    KzmAdditions additions;
    // Each entry is tileset, first frame, then frame and duration pairs: 100 + 150 gives the loop
    // of 250 ms.
    additions.Animations->Add({0, 0, {{1, 100}, {2, 150}}});
    // The zero duration stops this one from looping, and frame 5 lies past tiles.png's three
    // frames.
    additions.Animations->Add({0, 1, {{2, 40}, {5, 0}}});
    // No tileset has Id 4, so this third animation (index 2) is never played.
    additions.Animations->Add({4, 0, {{1, 10}}});
    // Overwrites the map the fixture wrote, so Map now names this animated one.
    Dir.Write("faulty.kzm", AnimatedMap(EncodeKzmAdditions(additions)));
    const std::string out = Run(Image, 0);
    for (const char* line : {
             "animations: 3\n"
             "  tileset 0 frame 0: 2 frames, loop 250 ms\n"
             "  tileset 0 frame 1: 2 frames, no loop (a frame of duration 0 stops it)\n"
             "  tileset 4 frame 0: 1 frame, loop 10 ms\n",
             "problem: 1 animations on a TilesetId no tileset has (never played): animations 2; missing TilesetIds "
             "4 (1 animation)\n",
             "problem: 1 animations showing a negative frame or one beyond their image's frame count (drawn as nothing "
             "then): animations 1; frames beyond the image: tileset 0 (3 frames) frame 5 (1 animation)\n",
             "problem: 1 animations with a frame of duration 0 (they stop on it): animations 1\n",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line << "in:\n" << out;
    Run(Image + " --strict", 1);

    const auto json = nlohmann::json::parse(Run(Image + " --json", 0));
    EXPECT_EQ(json["animations"].size(), 3u);
    EXPECT_EQ(json["animations"][0], nlohmann::json::parse(R"({"tileset_id": 0, "frame": 0, "loop_ms": 250,
        "frames": [{"frame": 1, "duration_ms": 100}, {"frame": 2, "duration_ms": 150}]})"));
    // The animation that stops has loop_ms 0.
    EXPECT_EQ(json["animations"][1]["loop_ms"], 0);
    std::vector<std::string> kinds;
    for (const auto& problem : json["problems"])
        kinds.push_back(problem["kind"]);
    // The problems come in this order: missing tileset, frame outside the image, then stops.
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"animation_no_tileset", "animation_frame_outside_image", "animation_stops"}));
    EXPECT_EQ(json["problems"][0]["missing"], nlohmann::json::parse(R"([{"tileset_id": 4, "animations": 1}])"));
}

// An imported map's layers are named as their author named them, object
// layers counted, and those that draw nothing listed after them.
TEST_F(KzmInfo, NamesTheLayersFromTheGameData)
{
    KzmAdditions additions;
    // Each layer is number, name, kind, visible, properties and objects; the objects add to 2 + 1
    // = 3 and Secret carries one property.
    additions.Game->Layers = {{0, "Ground", MapLayerKind::Tiles, true, {}, {}},
                              {3, "Collisions", MapLayerKind::Objects, true, {}, {MapObject{}, MapObject{}}},
                              {-1, "Secret", MapLayerKind::Objects, false, {{"a", "int", "1"}}, {MapObject{}}}};
    Dir.Write("faulty.kzm", AnimatedMap(EncodeKzmAdditions(additions)));
    const std::string out = Run("", 0);
    // Layer 3 is listed though it holds no tiles; the hidden layer has no number and comes last.
    EXPECT_NE(out.find("tiles: 1\n"
                       "  layer 0 \"Ground\": 1 tiles\n"
                       "  layer 3 \"Collisions\": 0 tiles, 2 objects\n"
                       "  hidden objects layer \"Secret\": not drawn, 1 objects\n"
                       "game data: 3 layers, 3 objects, 0 map properties, 0 tilesets\n"
                       "tileset 0"),
              std::string::npos)
        << out;
    const auto json = nlohmann::json::parse(Run("--json", 0));
    EXPECT_EQ(json["game_layers"][2], nlohmann::json::parse(R"({"layer": -1, "name": "Secret", "kind": "objects",
        "visible": false, "objects": 1, "properties": 1})"));
    // Without game data the lines stay as they were.
    Dir.Write("faulty.kzm", AnimatedMap({}));
    EXPECT_NE(Run("", 0).find("tiles: 1\n  layer 0: 1\ntileset 0"), std::string::npos);
    EXPECT_FALSE(nlohmann::json::parse(Run("--json", 0)).contains("game_layers"));
}

// The test bed reads the map whatever follows its sections; info says why
// the animations cannot be played, as a problem.
TEST_F(KzmInfo, RefusedAdditionsAreAProblemThatSaysWhy)
{
    // The magic followed by the bytes 9, 0, 0, 0, which the reader takes as version 9.
    std::vector<std::uint8_t> refused(std::begin(kKzmAdditionsMagic), std::end(kKzmAdditionsMagic));
    refused.insert(refused.end(), {9, 0, 0, 0});  // version 9
    Dir.Write("faulty.kzm", AnimatedMap(refused));
    const std::string out = Run("", 0);
    EXPECT_NE(out.find("animations: none (refused)\n"
                       "problem: the map's additions are refused: of version 9, which this reader does not know (the "
                       "map draws without its animations)\n"),
              std::string::npos)
        << out;
    // A refused additions block counts as a problem, so "problems: none" must not appear.
    EXPECT_EQ(out.find("problems: none"), std::string::npos) << out;
    Run("--strict", 1);
    const auto json = nlohmann::json::parse(Run("--json", 0));
    EXPECT_EQ(json["problems"][0]["kind"], "additions_refused");
    EXPECT_TRUE(json["animations"].empty());
    // No additions at all: nothing to say.
    Dir.Write("faulty.kzm", AnimatedMap({}));
    // With no additions at all, --strict passes with status 0.
    EXPECT_NE(Run("--strict", 0).find("animations: none\nproblems: none\n"), std::string::npos);
}

TEST_F(KzmInfo, ACleanMapPassesStrictAndAnUnreadableOneFails)
{
    auto level = std::make_shared<TRKLevel>();
    level->Dimensions->Columns = level->Dimensions->Rows = 1;
    level->AddTileset(Tileset(0));
    level->AddTile(MakeTile(0, 0));
    ASSERT_TRUE(WriteKzmFile(Map, *level));
    EXPECT_NE(Run("--strict", 0).find("problems: none\n"), std::string::npos);

    // A map that cannot be read gives status 1 with the reason on standard error and nothing on
    // standard output.
    const test::ToolRun missing = test::RunKzm("info '" + Dir.File("missing.kzm") + "' --strict");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("kzm info: cannot read"), std::string::npos) << missing.Err;
    EXPECT_TRUE(missing.Out.empty());
    // No tileset has Id 7, so the image cannot be attached and info fails with 1.
    EXPECT_EQ(test::RunKzm("info '" + Map + "' --image 7='" + Dir.File("tiles.png") + "'").Status, 1);
    // No map named is a usage error, status 2.
    EXPECT_EQ(test::RunKzm("info").Status, 2);
}

}  // namespace
}  // namespace kzm
