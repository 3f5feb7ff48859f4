// The kit's tile look-ups answer as a scan of every tile would, for tiles of
// every size and scale, mirrored ones and ones outside the grid included.
#include "game/MapTiles.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/GameMap.h"
#include "mapdata/TRKTileset.h"
#include "tests/support/MapFixtures.h"

namespace kzm {
namespace {

// What a scan of every tile of the level gives for layer and box.
std::vector<const TRKTile*> Scan(TRKLevel& level, const MapTiles& tiles, std::int32_t layer, const MapBox& box)
{
    std::vector<const TRKTile*> found;
    for (const Ref<Object>& entry : level.GetTiles()->Entries()) {
        const auto* tile = As<TRKTile>(entry);
        if (tile->Layer == layer && layer >= 0 && tiles.Shows(*tile).Overlaps(box))  // no layer: never drawn
            found.push_back(tile);
    }
    return found;
}

TEST(MapTilesTest, LookUpsMatchAScanOfEveryTile)
{
    std::mt19937 random(7);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Ref<TRKLevel> level = test::GridLevel(40, 30, 3);
    auto wide = std::make_shared<TRKTileset>();  // frames of 48 x 20
    wide->Id = 1;
    wide->FrameWidth = 48;
    wide->FrameHeight = 20;
    level->AddTileset(wide);
    const float scales[] = {1, 1, 1, 2, 0.5f, -1, -3, 0, 40};
    for (int i = 0; i < 3000; ++i) {
        Ref<TRKTile> tile = test::MakeTile(pick(-100, 1400), pick(-100, 1000), 0, pick(-1, 2), pick(0, 2));
        tile->ScaleX = scales[pick(0, 8)];
        tile->ScaleY = scales[pick(0, 8)];
        level->AddTile(tile);
    }
    const MapTiles tiles(*level);

    for (int query = 0; query < 400; ++query) {
        const std::int32_t layer = pick(-1, 3);
        const std::int64_t column = pick(-6, 46), row = pick(-6, 36);
        EXPECT_EQ(tiles.At(layer, column, row),
                  Scan(*level, tiles, layer, {column * 32.0, row * 32.0, column * 32.0 + 32, row * 32.0 + 32}))
            << layer << " " << column << "," << row;
        const MapBox box{pick(-200, 1400) + 0.5, pick(-200, 1000) + 0.25, 0, 0};
        const MapBox sized{box.Left, box.Top, box.Left + pick(1, 300), box.Top + pick(1, 300)};
        EXPECT_EQ(tiles.In(layer, sized), Scan(*level, tiles, layer, sized)) << layer;
    }
    EXPECT_EQ(std::vector<std::int32_t>(tiles.Layers().begin(), tiles.Layers().end()),
              (std::vector<std::int32_t>{0, 1, 2}));
}

TEST(MapTilesTest, WhatTilesShowAndWhereTheMapEnds)
{
    Ref<TRKLevel> level = test::GridLevel(4, 3, 2);  // 128 x 96 pixels
    Ref<TRKTile> mirrored = test::MakeTile(64, 32, 0, 1);
    mirrored->ScaleX = -2;  // reaches left over two cells
    level->AddTile(mirrored);
    level->AddTile(test::MakeTile(0, 0, 0, 0, 5));  // a tileset the level lacks: shows nowhere
    level->AddTile(test::MakeTile(0, 0, 0, -1));    // no layer: never drawn
    level->AddTile(test::MakeTile(120, 90, 0, 0));  // reaches past the grid
    const MapTiles tiles(*level);

    EXPECT_EQ(tiles.Shows(*mirrored), (MapBox{0, 32, 64, 64}));
    EXPECT_EQ(tiles.At(1, 0, 1), std::vector<const TRKTile*>{mirrored.get()});
    EXPECT_TRUE(tiles.At(1, 2, 1).empty());  // the cell the tile is placed on, left of which it shows
    EXPECT_EQ(tiles.At(0, 0, 0).size(), 0u);
    EXPECT_EQ(tiles.Grid(), (MapBox{0, 0, 128, 96}));
    EXPECT_EQ(tiles.Bounds(), (MapBox{0, 0, 152, 122}));
    EXPECT_EQ(std::vector<std::int32_t>(tiles.Layers().begin(), tiles.Layers().end()),
              (std::vector<std::int32_t>{0, 1}));
    EXPECT_TRUE(tiles.In(7, {0, 0, 128, 96}).empty());
}

// An object covers its shape's box, turned as the editor turns it: about
// the top-left corner, a tile object's about its bottom-left one.
MapObject Shaped(MapObjectShape shape, double x, double y, double width, double height, double rotation = 0,
                 std::vector<MapPoint> points = {})
{
    MapObject object;
    object.Shape = shape;
    object.X = x, object.Y = y, object.Width = width, object.Height = height, object.Rotation = rotation;
    object.Points = std::move(points);
    return object;
}

TEST(MapTilesTest, ObjectsCoverTheBoxOfTheirTurnedShape)
{
    using Shape = MapObjectShape;
    const struct {
        MapObject Object;
        MapBox Box;
    } cases[] = {
        {Shaped(Shape::Rectangle, 10, 20, 30, 40), {10, 20, 40, 60}},
        {Shaped(Shape::Ellipse, 10, 20, 30, 40, 90), {-30, 20, 10, 50}},
        {Shaped(Shape::Tile, 10, 20, 30, 40, 90), {10, 60, 50, 90}},
        {Shaped(Shape::Polygon, 5, 5, 0, 0, 0, {{0, 0}, {-4, 8}, {6, 2}}), {1, 5, 11, 13}},
        {Shaped(Shape::Point, 7, 9, 0, 0), {7, 9, 7, 9}},
    };
    for (const auto& c : cases) {
        const MapBox box = ObjectBox(c.Object);
        const double error = std::abs(box.Left - c.Box.Left) + std::abs(box.Top - c.Box.Top) +
                             std::abs(box.Right - c.Box.Right) + std::abs(box.Bottom - c.Box.Bottom);
        EXPECT_LT(error, 1e-9) << int(c.Object.Shape) << ": " << box.Left << "," << box.Top << " " << box.Right << ","
                               << box.Bottom;
    }
    EXPECT_TRUE(ObjectBox(cases[4].Object).Empty());
}

}  // namespace
}  // namespace kzm
