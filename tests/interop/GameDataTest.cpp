// The map's game data through kzm import, kzm info and kzm export: a small
// Tiled map with named layers (one in a group, one hidden), an object layer
// holding every shape with names, classes and typed properties, and map,
// layer and tileset properties.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "game/GameMap.h"
#include "mapdata/MapGameData.h"
#include "tests/interop/InteropSupport.h"

namespace kzm {

// Game data as lines, so that a failure shows which part differs.
void PrintTo(const MapGameData& game, std::ostream* out)
{
    const auto properties = [out](const MapProperties& list) {
        for (const MapProperty& property : list)
            *out << " " << property.Name << ":" << property.Type << "=" << property.Value;
    };
    *out << "\nmap";
    properties(game.Properties);
    for (const MapLayer& layer : game.Layers) {
        *out << "\nlayer " << layer.Layer << " \"" << layer.Name << "\" kind " << static_cast<int>(layer.Kind)
             << " visible " << layer.Visible;
        properties(layer.Properties);
        for (const MapObject& object : layer.Objects) {
            *out << "\n  object " << object.Id << " \"" << object.Name << "\" \"" << object.Class << "\" shape "
                 << static_cast<int>(object.Shape) << " at " << object.X << "," << object.Y << " size " << object.Width
                 << "x" << object.Height << " rotation " << object.Rotation << " visible " << object.Visible << " gid "
                 << object.Gid << " points";
            for (const MapPoint& point : object.Points)
                *out << " " << point.X << "," << point.Y;
            properties(object.Properties);
        }
    }
    for (const MapTilesetInfo& tileset : game.Tilesets) {
        *out << "\ntileset \"" << tileset.Name << "\" " << tileset.FirstGid;
        properties(tileset.Properties);
    }
}

}  // namespace kzm

namespace kzm::test {
namespace {

// Written as Tiled 1.8 writes (an object's class is its "type"), so that
// Tiled's own JSON of it is its twin. The chest's PropA is its tile's value,
// not the game's. The barrel, later in the file, is drawn under the chest it
// overlaps, as it stands higher.
const char* const kMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="4" height="3" tilewidth="16" tileheight="16" infinite="0" nextlayerid="6" nextobjectid="9">
 <properties>
  <property name="dark" type="bool" value="true"/>
  <property name="music" type="file" value="town.ogg"/>
 </properties>
 <tileset firstgid="1" name="terrain" tilewidth="16" tileheight="16" tilecount="2" columns="2">
  <properties><property name="kind" value="grass"/></properties>
  <image source="tiles.png" width="32" height="16"/>
 </tileset>
 <layer id="1" name="Ground" width="4" height="3">
  <properties><property name="z" type="int" value="-3"/></properties>
  <data encoding="csv">1,1,1,1,1,2,2,1,1,1,1,1</data>
 </layer>
 <group id="2" name="Deco">
  <layer id="3" name="Above Player" width="4" height="3">
   <data encoding="csv">0,2,0,0,0,0,0,0,0,0,0,2</data>
  </layer>
 </group>
 <objectgroup id="4" name="Things">
  <properties><property name="solid" type="bool" value="false"/></properties>
  <object id="1" name="wall" type="Collider" x="0" y="0" width="32" height="8">
   <properties><property name="hp" type="float" value="2.5"/></properties>
  </object>
  <object id="2" name="pond" type="Water" x="5" y="10" width="15" height="6"><ellipse/></object>
  <object id="3" name="spawn" x="24" y="20"><point/></object>
  <object id="4" name="zone" x="5" y="5" rotation="30"><polygon points="0,0 20,0 10,15.5"/></object>
  <object id="5" name="path" x="1" y="2"><polyline points="0,0 30,40 60,0"/></object>
  <object id="6" name="chest" type="Loot" gid="2" x="32" y="48" width="16" height="16">
   <properties>
    <property name="gold" type="int" value="12"/>
    <property name="target" type="object" value="3"/>
    <property name="PropA" type="int" value="4"/>
   </properties>
  </object>
  <object id="7" name="sign" x="35" y="5" width="25" height="10"><text wrap="1">Hello</text></object>
  <object id="9" name="barrel" gid="1" x="36" y="40" width="16" height="16"/>
 </objectgroup>
 <objectgroup id="5" name="Secret" visible="0">
  <object id="8" name="trap" x="3" y="4" width="5" height="6">
   <properties><property name="tint" type="color" value="#ff00ff00"/></properties>
  </object>
 </objectgroup>
</map>
)";

MapObject Object(std::int32_t id, const char* name, const char* objectClass, MapObjectShape shape, double x, double y,
                 double width, double height, MapProperties properties = {})
{
    MapObject object;
    object.Id = id, object.Name = name, object.Class = objectClass, object.Shape = shape;
    object.X = x, object.Y = y, object.Width = width, object.Height = height;
    object.Properties = std::move(properties);
    return object;
}

MapGameData Expected()
{
    MapObject zone = Object(4, "zone", "", MapObjectShape::Polygon, 5, 5, 0, 0);
    zone.Rotation = 30;
    zone.Points = {{0, 0}, {20, 0}, {10, 15.5}};
    MapObject path = Object(5, "path", "", MapObjectShape::Polyline, 1, 2, 0, 0);
    path.Points = {{0, 0}, {30, 40}, {60, 0}};
    MapObject chest = Object(6, "chest", "Loot", MapObjectShape::Tile, 32, 32, 16, 16,
                             {{"gold", "int", "12"}, {"target", "object", "3"}});
    chest.Gid = 2;
    MapObject sign = Object(7, "sign", "", MapObjectShape::Text, 35, 5, 25, 10);
    sign.Text = "Hello";
    MapObject barrel = Object(9, "barrel", "", MapObjectShape::Tile, 36, 24, 16, 16);
    barrel.Gid = 1;
    MapGameData game;
    game.Properties = {{"dark", "bool", "true"}, {"music", "file", "town.ogg"}};
    game.Layers = {
        {0, "Ground", MapLayerKind::Tiles, true, {{"z", "int", "-3"}}, {}},
        {1, "Deco/Above Player", MapLayerKind::Tiles, true, {}, {}},
        {2,
         "Things",
         MapLayerKind::Objects,
         true,
         {{"solid", "bool", "false"}},
         {Object(1, "wall", "Collider", MapObjectShape::Rectangle, 0, 0, 32, 8, {{"hp", "float", "2.5"}}),
          Object(2, "pond", "Water", MapObjectShape::Ellipse, 5, 10, 15, 6),
          Object(3, "spawn", "", MapObjectShape::Point, 24, 20, 0, 0), zone, path, chest, sign, barrel}},
        {-1,
         "Secret",
         MapLayerKind::Objects,
         false,
         {},
         {Object(8, "trap", "", MapObjectShape::Rectangle, 3, 4, 5, 6, {{"tint", "color", "#ff00ff00"}})}},
    };
    game.Tilesets = {{"terrain", 1, {{"kind", "string", "grass"}}}};
    return game;
}

// The game data of the import in folder, as a game loads it.
MapGameData GameOf(const std::string& folder)
{
    const GameMapLoad load = LoadGameMap(folder + "/NewWorld.kzm");
    EXPECT_TRUE(load) << load.Error;
    return load ? load.Map->Data : MapGameData{};
}

// What an export cannot give back: the tile objects' gids and the tilesets
// name the exported ones.
MapGameData WithoutTilesets(MapGameData game)
{
    for (MapLayer& layer : game.Layers)
        for (MapObject& object : layer.Objects)
            if (object.Shape == MapObjectShape::Tile)
                object.Gid = 0;
    game.Tilesets.clear();
    return game;
}

TEST(GameData, ImportKeepsItAndExportGivesItBack)
{
    TempDir dir;
    dir.Write("tiles.png", TilesetPng(2, 1, 16, 16));
    const std::string tmx = WriteText(dir, "m.tmx", kMap);
    // Tiled's own JSON of the same map imports to the same game data.
    const std::string tmj = dir.File("m.tmj");
    ASSERT_TRUE(Succeeds("QT_QPA_PLATFORM=offscreen tiled --export-map '" + tmx + "' '" + tmj + "'"));
    for (const std::string& source : {tmx, tmj}) {
        SCOPED_TRACE(source);
        const ToolRun run = Import(source, source + ".in");
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(GameOf(source + ".in"), Expected());
        // What is still lost is said; the shapes are not.
        EXPECT_NE(run.Err.find("1 text objects kept with their words, without their font"), std::string::npos)
            << run.Err;
        EXPECT_EQ(run.Err.find("shape objects"), std::string::npos) << run.Err;
    }

    const ToolRun info = RunKzm("info '" + tmx + ".in/NewWorld.kzm'");
    ASSERT_EQ(info.Status, 0) << info.Err;
    for (const char* line :
         {"  layer 0 \"Ground\": 12 tiles\n", "  layer 1 \"Deco/Above Player\": 2 tiles\n",
          "  layer 2 \"Things\": 2 tiles, 8 objects\n", "  hidden objects layer \"Secret\": not drawn, 1 objects\n",
          "game data: 4 layers, 9 objects, 2 map properties, 1 tilesets\n"})
        EXPECT_NE(info.Out.find(line), std::string::npos) << line << " in\n" << info.Out;

    // Back to Tiled, which opens it, and in again: the same game data, in
    // either syntax, and the same picture.
    for (const char* name : {"back.tmx", "back.tmj"}) {
        SCOPED_TRACE(name);
        const std::string back = dir.File(name);
        const ToolRun out = RunKzm("export '" + tmx + ".in/NewWorld.kzm' -o '" + back + "'");
        ASSERT_EQ(out.Status, 0) << out.Err;
        EXPECT_NE(out.Out.find("holding 2 tiles and 7 other objects"), std::string::npos) << out.Out;
        EXPECT_NE(out.Err.find("1 tilesets' properties left out"), std::string::npos) << out.Err;
        ASSERT_TRUE(
            Succeeds("QT_QPA_PLATFORM=offscreen tiled --export-map '" + back + "' '" + dir.File("opened.json") + "'"));
        const ToolRun again = Import(back, back + ".in");
        ASSERT_EQ(again.Status, 0) << again.Err;
        const MapGameData game = GameOf(back + ".in");
        EXPECT_EQ(WithoutTilesets(game), WithoutTilesets(Expected()));
        ASSERT_EQ(game.Tilesets.size(), 1u);
        EXPECT_EQ(game.Tilesets[0].Name, "tileset0");
        const PictureDifference difference =
            Compare(RenderWhole(back + ".in/NewWorld.kzm"), RenderWhole(tmx + ".in/NewWorld.kzm"));
        EXPECT_TRUE(difference.SameSize);
        EXPECT_EQ(difference.Pixels, 0);
    }
}

}  // namespace
}  // namespace kzm::test
