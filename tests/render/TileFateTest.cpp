// The one rule of whether a tile is drawn, held against the engine itself,
// and the map check that `kzm info` prints.
#include "render/TileFate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "render/MapCheck.h"
#include "render/TMapEngine.h"
#include "tests/support/MapFixtures.h"
#include "tests/support/RecordingSink.h"

namespace kzm {
namespace {

using test::MakeTile;

// Builds an image that has only frame geometry: 32 by 32 frames and `count` of them. FrameCount is
// the limit that FrameBeyondImage is judged against, so FramesImage(3) allows frames 0 to 2.
Ref<Image> FramesImage(int count)
{
    auto image = std::make_shared<Image>();
    image->FrameWidth = image->FrameHeight = 32;
    image->FrameCount = count;
    return image;
}

// A null image gives a tileset that is found by Id but has nothing to draw with, which is the
// NoImage case.
Ref<TRKTileset> Tileset(std::int32_t id, Ref<Image> image = nullptr)
{
    auto tileset = std::make_shared<TRKTileset>();
    tileset->Id = id;
    tileset->FrameWidth = tileset->FrameHeight = 32;
    tileset->Image = std::move(image);
    return tileset;
}

// Tilesets 0 (three frames), 1 (no image) and a second 0 (ten frames) that
// the first shadows.
Ref<ObjectList> Tilesets()
{
    auto list = std::make_shared<ObjectList>();
    list->Append(Tileset(0, FramesImage(3)));
    list->Append(Tileset(1));
    // This is a second Id 0 at list position 2, after Id 1. The index keeps the entry at position
    // 0 and reports position 2 as shadowed.
    list->Append(Tileset(0, FramesImage(10)));
    return list;
}

// One row of the table: the tile's layer, tileset Id, frame, scale and width, and the complete set
// of faults expected for them. An empty Faults means the tile is drawn.
struct FaultCase {
    const char* Name;
    std::int32_t Layer, TilesetId, Frame;
    float ScaleX, ScaleY;
    std::int32_t Width;
    std::vector<TileFault> Faults;
};

// Scales that are NaN or infinite are expected to fault as CoversNothing, the same as a scale of
// zero.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Every row is judged with a layer count of 2, so layer 1 is the last valid layer and layer 2 is
// at the count. LastLayer shows that a negative scale is not a fault. Everything shows that faults
// add up: no fault hides another.
const FaultCase kFaultCases[] = {
    {"Drawn", 0, 0, 2, 1, 1, 32, {}},
    {"LastLayer", 1, 0, 0, -1, 2, 32, {}},
    {"LayerAtCount", 2, 0, 0, 1, 1, 32, {TileFault::LayerAtOrAboveCount}},
    {"NegativeLayer", -1, 0, 0, 1, 1, 32, {TileFault::LayerBelowZero}},
    {"NoTileset", 0, 7, 0, 1, 1, 32, {TileFault::NoTileset}},
    {"NoImage", 0, 1, 0, 1, 1, 32, {TileFault::NoImage}},
    // The first tileset of an Id is the one drawn with: frame 3 is beyond
    // its three, though the shadowed one has ten.
    {"FrameBeyondTheFirstOfItsId", 0, 0, 3, 1, 1, 32, {TileFault::FrameBeyondImage}},
    {"NegativeFrame", 0, 0, -1, 1, 1, 32, {TileFault::FrameNegative}},
    {"NegativeFrameWithoutTileset", 0, 7, -1, 1, 1, 32, {TileFault::NoTileset, TileFault::FrameNegative}},
    {"ScaleZero", 0, 0, 0, 0, 1, 32, {TileFault::CoversNothing}},
    {"ScaleNaN", 0, 0, 0, 1, kNaN, 32, {TileFault::CoversNothing}},
    {"ScaleInfinite", 0, 0, 0, kInf, 1, 32, {TileFault::CoversNothing}},
    {"ZeroWidth", 0, 0, 0, 1, 1, 0, {TileFault::ZeroSize}},
    {"Everything",
     -5,
     7,
     -1,
     0,
     1,
     0,
     {TileFault::LayerBelowZero, TileFault::NoTileset, TileFault::FrameNegative, TileFault::CoversNothing,
      TileFault::ZeroSize}},
};

// The tile is placed at 0,0 so that it lies inside the 800 by 600 view of the engine test.
// MakeTile takes x, y, frame, layer and tileset Id, in the order used here.
Ref<TRKTile> TileOf(const FaultCase& c)
{
    auto tile = MakeTile(0, 0, c.Frame, c.Layer, c.TilesetId);
    tile->ScaleX = c.ScaleX;
    tile->ScaleY = c.ScaleY;
    tile->Width = c.Width;
    return tile;
}

TEST(TileFate, EachFaultIsJudgedOnItsOwn)
{
    const Ref<ObjectList> tilesets = Tilesets();  // the index points into it
    // SourceOf gives what FaultsOf needs to know about the first tileset of the Id, such as its
    // FrameCount.
    const TilesetIndex index(*tilesets);
    for (const FaultCase& c : kFaultCases) {
        const TileFaults faults = FaultsOf(*TileOf(c), 2, index.SourceOf(c.TilesetId));
        // Each TileFault from 0 up to ZeroSize is checked both ways. A fault reported but not
        // expected fails, and so does one expected but missing.
        for (int fault = 0; fault <= static_cast<int>(TileFault::ZeroSize); ++fault) {
            const auto which = static_cast<TileFault>(fault);
            const bool expected = std::find(c.Faults.begin(), c.Faults.end(), which) != c.Faults.end();
            EXPECT_EQ(faults.Has(which), expected) << c.Name << ", fault " << fault;
        }
        // Empty must agree with the expected list, so a tile with no faults is not reported as
        // faulty.
        EXPECT_EQ(faults.Empty(), c.Faults.empty()) << c.Name;
    }
}

// NeverDrawn says exactly when the engine's Draw makes no DrawImageFrame for
// a tile that lies in the view.
TEST(TileFate, NeverDrawnIsWhatTheEngineDraws)
{
    for (const FaultCase& c : kFaultCases) {
        // A fresh engine for each case keeps tiles from earlier cases out of the sink. The layer
        // count of 2 matches the 2 passed to FaultsOf.
        TMapEngine engine;
        engine.SetViewport(0, 0, 800, 600);
        engine.SetTilesets(Tilesets());
        engine.SetLayerCount(2);
        const Ref<TRKTile> tile = TileOf(c);
        engine.GetTiles()->Append(tile);
        // The sink records the frames drawn during Draw; an empty record means the tile was never
        // drawn.
        test::RecordingSink sink;
        engine.Draw();
        // The index is built from the engine's own tileset list, so the judgement uses the
        // tilesets the engine drew with.
        const TilesetIndex index(*engine.GetTilesets());
        const TileFaults faults = FaultsOf(*tile, 2, index.SourceOf(c.TilesetId));
        EXPECT_EQ(sink.Frames().empty(), faults.NeverDrawn()) << c.Name;
        // A tile can reach DrawImageFrame and still show nothing when its scale covers no pixels.
        // ShowsNothing is NeverDrawn with that case added.
        EXPECT_EQ(faults.ShowsNothing(), faults.NeverDrawn() || !ScaleCoversPixels(c.ScaleX, c.ScaleY)) << c.Name;
    }
}

TEST(TileFate, TheIndexFindsTheFirstTilesetOfEachIdAndNamesTheShadowed)
{
    auto list = Tilesets();
    list->Append(std::make_shared<TRKTile>());  // not a tileset: passed over, but counted as a position
    list->Append(Tileset(1));
    // The positions are 0 (Id 0, three frames), 1 (Id 1), 2 (Id 0, shadowed), 3 (a tile) and 4 (Id
    // 1, shadowed). That gives Shadowed {2, 4}.
    const TilesetIndex index(*list);
    EXPECT_EQ(index.Find(0), As<TRKTileset>(list->Entries()[0]));
    EXPECT_EQ(index.Find(1), As<TRKTileset>(list->Entries()[1]));
    EXPECT_EQ(index.Find(2), nullptr);
    // Three frames, from the first Id 0, not the ten of the shadowed one.
    EXPECT_EQ(index.SourceOf(0).FrameCount, 3);
    EXPECT_EQ(index.Shadowed(), (std::vector<std::int64_t>{2, 4}));
}

// A level with a fault in each tile from the second on, as `kzm info` names them.
Ref<TRKLevel> Faulty()
{
    auto level = std::make_shared<TRKLevel>();
    // With a LayerCount of 2, tile 1 on layer 2 is at the count and faults.
    level->Dimensions->LayerCount = 2;
    // Using the shared tileset list also brings in the shadowed Id 0 at position 2, which the
    // report lists as ShadowedTileset.
    level->SetContents(level->Dimensions, Tilesets(), level->Tiles);
    level->AddTile(MakeTile(0, 0));
    level->AddTile(MakeTile(32, 0, 0, 2));     // 1: layer at LayerCount
    level->AddTile(MakeTile(64, 0, 0, -1));    // 2: negative layer
    level->AddTile(MakeTile(96, 0, 0, 0, 9));  // 3: no tileset 9
    level->AddTile(MakeTile(0, 32, 3));        // 4: frame 3 of 3
    level->AddTile(MakeTile(32, 32, -1));      // 5: negative frame
    auto flat = MakeTile(64, 32);
    flat->ScaleX = 0.0f;  // 6
    level->AddTile(flat);
    auto thin = MakeTile(-10, 200);
    thin->Width = 0;  // 7
    level->AddTile(thin);
    level->AddTile(MakeTile(0, 0, 0, 0, 1));  // 8: tileset 1 has no image, which is no problem of the map
    return level;
}

MapReport Check(TRKLevel& level)
{
    // Tiles are added in list order, so the tile numbers in the report are positions in
    // level.Tiles. Finish then gathers the report.
    MapCheck check(level);
    for (const Ref<Object>& entry : level.Tiles->Entries())
        check.Add(*As<TRKTile>(entry));
    return check.Finish();
}

TEST(MapCheck, CountsTheTilesAndNamesEachProblemWithItsFirstTiles)
{
    const Ref<TRKLevel> level = Faulty();
    const MapReport report = Check(*level);
    // Nine tiles, counted whether or not they fault.
    EXPECT_EQ(report.TileCount, 9);
    // Tile 2 is on layer -1 and tile 1 on layer 2; the other seven are on layer 0.
    EXPECT_EQ(report.TilesPerLayer, (std::map<std::int32_t, std::int64_t>{{-1, 1}, {0, 7}, {2, 1}}));
    // Left is -10 from the zero-width tile at x -10, so bounds still take in a tile of no width.
    // Right is 96 + 32 = 128.
    EXPECT_EQ(report.Bounds.Left, -10);
    EXPECT_EQ(report.Bounds.Top, 0);
    EXPECT_EQ(report.Bounds.Right, 128);
    // Bottom is 200 + 32 = 232, from the same thin tile, whose height stays 32.
    EXPECT_EQ(report.Bounds.Bottom, 232);

    using Kind = MapProblemKind;
    // Tile problems come in kind order, each with its first tile, and ShadowedTileset comes last.
    // Its 2 is a tileset position, not a tile. Tile 8 adds nothing.
    const std::vector<std::pair<Kind, std::int64_t>> expected = {
        {Kind::LayerAtOrAboveCount, 1}, {Kind::LayerBelowZero, 2}, {Kind::NoTileset, 3}, {Kind::FrameBeyondImage, 4},
        {Kind::FrameNegative, 5},       {Kind::CoversNothing, 6},  {Kind::ZeroSize, 7},  {Kind::ShadowedTileset, 2},
    };
    ASSERT_EQ(report.Problems.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(report.Problems[i].Kind, expected[i].first) << i;
        EXPECT_EQ(report.Problems[i].Count, 1) << i;
        EXPECT_EQ(report.Problems[i].First, std::vector<std::int64_t>{expected[i].second}) << i;
    }
    // Problems[3] is FrameBeyondImage. It names tileset 0, frame 3 and the image's 3 frames.
    const MissingPart& frame = report.Problems[3].Named.at(0);
    EXPECT_EQ(frame.TilesetId, 0);
    EXPECT_EQ(frame.Frame, 3);
    EXPECT_EQ(frame.FrameCount, 3);
    // NoTileset names the missing Id 9 and leaves Frame empty.
    EXPECT_EQ(report.Problems[2].Named.at(0).TilesetId, 9);
    EXPECT_FALSE(report.Problems[2].Named.at(0).Frame);
}

TEST(MapCheck, WhatItKeepsIsBoundedWhateverTheTiles)
{
    auto level = std::make_shared<TRKLevel>();
    // There is a single tileset, so no ShadowedTileset appears and the only problem is the missing
    // Ids.
    level->AddTileset(Tileset(0, FramesImage(1)));
    MapCheck check(*level);
    // A thousand missing tileset Ids, each asked for twice.
    for (int repeat = 0; repeat < 2; ++repeat)
        for (std::int32_t id = 1; id <= 1000; ++id)
            check.Add(*MakeTile(0, 0, 0, 0, id));
    const MapReport report = check.Finish();
    // All 2000 tiles fold into one NoTileset problem.
    ASSERT_EQ(report.Problems.size(), 1u);
    const MapProblem& missing = report.Problems[0];
    // Count covers every tile, while First keeps only the first five tile numbers.
    EXPECT_EQ(missing.Count, 2000);
    EXPECT_EQ(missing.First, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    // Only kListedMissing Ids are named. Each was asked for by two tiles, for example Id 1 by
    // tiles 0 and 1000.
    ASSERT_EQ(missing.Named.size(), kListedMissing);
    EXPECT_EQ(missing.Named[0].Tiles, 2);
    // Tiles whose Id is not named are only counted, so the report stays the same size whatever the
    // map.
    EXPECT_EQ(missing.Unnamed, 2000 - 2 * static_cast<std::int64_t>(kListedMissing));
}

// Each animation judged as the engine plays it: on a tileset that is there,
// its frames within the attached image, none stopping it. Listed by their
// place in the table.
TEST(MapCheck, JudgesEachAnimationAsTheEngineWouldPlayIt)
{
    auto level = std::make_shared<TRKLevel>();
    // Loading the shared list puts ShadowedTileset first among the problems.
    level->SetContents(level->Dimensions, Tilesets(), level->Tiles);
    const auto animation = [](std::int32_t tileset, std::int32_t still, std::vector<AnimationFrame> frames) {
        return TileAnimation{tileset, still, std::move(frames)};
    };
    // Rows are numbered from 0 in the order added, and these numbers are the ones that First
    // lists.
    TileAnimations table;
    table.Add(animation(0, 0, {{1, 100}, {2, 100}}));  // plays
    table.Add(animation(9, 0, {{1, 10}}));             // 1: no tileset 9
    table.Add(animation(0, 1, {{3, 10}, {5, 10}}));    // 2: frame 3 of 3 frames (named once)
    table.Add(animation(1, 0, {{50, 10}}));            // no image to check against
    table.Add(animation(1, 2, {{-1, 10}}));            // 4: a negative frame
    table.Add(animation(0, 2, {{0, 10}, {1, 0}}));     // 5: stops on frame 1
    table.Add(animation(0, 7, {{1, 10}}));             // a still no tile shows
    MapCheck check(*level);
    check.AddAnimations(table);
    const MapReport report = check.Finish();

    using Kind = MapProblemKind;
    // The kinds are collected in report order, so the order is checked as well as the content.
    std::vector<Kind> kinds;
    for (const MapProblem& problem : report.Problems)
        kinds.push_back(problem.Kind);
    ASSERT_EQ(kinds, (std::vector<Kind>{Kind::ShadowedTileset, Kind::AnimationNoTileset, Kind::AnimationFrameOutside,
                                        Kind::AnimationStops}));
    const MapProblem& noTileset = report.Problems[1];
    EXPECT_EQ(noTileset.First, std::vector<std::int64_t>{1});
    ASSERT_EQ(noTileset.Named.size(), 1u);
    EXPECT_EQ(noTileset.Named[0].TilesetId, 9);
    EXPECT_FALSE(noTileset.Named[0].Frame);
    const MapProblem& outside = report.Problems[2];
    // The negative frame of row 4 falls under AnimationFrameOutside, together with row 2.
    EXPECT_EQ(outside.First, (std::vector<std::int64_t>{2, 4}));
    ASSERT_EQ(outside.Named.size(), 2u);
    EXPECT_EQ(std::make_tuple(outside.Named[0].TilesetId, outside.Named[0].Frame, outside.Named[0].FrameCount),
              std::make_tuple(0, std::optional<std::int32_t>(3), 3));
    // Row 4 is named by tileset 1 and frame -1. FrameCount is not compared, because tileset 1 has
    // no image.
    EXPECT_EQ(std::make_tuple(outside.Named[1].TilesetId, outside.Named[1].Frame), std::make_tuple(1, -1));
    // Only row 5 stops; row 0's frames all have non-zero durations.
    EXPECT_EQ(report.Problems[3].First, std::vector<std::int64_t>{5});
}

TEST(MapCheck, AMapWithoutProblemsReportsNone)
{
    auto level = std::make_shared<TRKLevel>();
    // Frame 3 of four frames is the last valid one, and the single tileset leaves nothing
    // shadowed.
    level->AddTileset(Tileset(0, FramesImage(4)));
    level->AddTile(MakeTile(0, 0, 3));
    const MapReport report = Check(*level);
    EXPECT_TRUE(report.Problems.empty());
    EXPECT_EQ(report.TileCount, 1);
}

}  // namespace
}  // namespace kzm
