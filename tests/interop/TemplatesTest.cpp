// Objects made from templates (.tx, .tj) import as Tiled draws them once it
// has put each template's object in place: the template's tile from its own
// tileset, its size, flips and properties, the object's own attributes
// winning. A missing template leaves its objects out and says so (one that
// names itself, or a loop of them, is refused with the other bad input).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapdata/TKZMReader.h"
#include "tests/interop/InteropSupport.h"
#include "tests/support/TestFiles.h"

namespace kzm::test {
namespace {

// The map's tiles are gids 1 to 8; each template's tileset starts at 1 too,
// so a template tile looked up among the map's tilesets shows the wrong picture.
const std::string kTallTsx = R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" name="tall" tilewidth="16" tileheight="32" tilecount="2" columns="2">
 <image source="tall.png" width="32" height="32"/>
</tileset>
)";
const std::string kTallTsj =
    R"({"type":"tileset","name":"tall","tilewidth":16,"tileheight":32,"tilecount":2,"columns":2,
 "image":"tall.png","imagewidth":32,"imageheight":32})";
const std::string kTreeTx = R"(<?xml version="1.0" encoding="UTF-8"?>
<template>
 <tileset firstgid="1" source="tall.tsx"/>
 <object name="tree" gid="2" width="16" height="32">
  <properties><property name="PropG" type="float" value="0.5"/></properties>
 </object>
</template>
)";
// A flipped tile drawn twice its width, in JSON with a JSON tileset.
const std::string kBushTj = R"({"type":"template","tileset":{"firstgid":1,"source":"tall.tsj"},
 "object":{"name":"bush","gid":2147483649,"width":32,"height":32,"rotation":0,"visible":true}})";
const std::string kBoxTx = R"(<?xml version="1.0" encoding="UTF-8"?>
<template><object name="box" width="10" height="10"/></template>
)";

std::string MapWithObjects(const std::string& objects)
{
    std::string ground;
    for (int i = 0; i < 24; ++i)
        ground += std::to_string(1 + i % 8) + (i < 23 ? "," : "");
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="6" height="4" tilewidth="16" tileheight="16" infinite="0" nextlayerid="3" nextobjectid="9">
 <tileset firstgid="1" name="tiles" tilewidth="16" tileheight="16" tilecount="8" columns="4"><image source="tiles.png" width="64" height="32"/></tileset>
 <layer id="1" name="ground" width="6" height="4"><data encoding="csv">)" +
           ground + R"(</data></layer>
 <objectgroup id="2" name="things" draworder="index">
)" + objects +
           R"( </objectgroup>
</map>
)";
}

std::vector<float> PropGs(const std::string& map)
{
    std::vector<float> values;
    const Ref<TRespReadKZM> read = TKZMReader::Read(FromUtf8(map));
    for (const auto& entry : read->GetLevel()->GetTiles()->Entries())
        if (const float g = As<TRKTile>(entry)->PropG; g != 0)
            values.push_back(g);
    return values;
}

TEST(Templates, ObjectsTakeTheirTemplatesTileSizeFlipsAndPropertiesTheirOwnWinning)
{
    TempDir dir;
    dir.Write("tiles.png", TilesetPng(4, 2, 16, 16));
    dir.Write("tall.png", TilesetPng(2, 1, 16, 32));
    WriteText(dir, "tall.tsx", kTallTsx);
    WriteText(dir, "tall.tsj", kTallTsj);
    // In a folder of its own: its tileset's path is relative to it.
    std::filesystem::create_directories(dir.File("tpl"));
    WriteText(dir, "tpl/tree.tx", [] {
        std::string text = kTreeTx;
        text.replace(text.find("tall.tsx"), 8, "../tall.tsx");
        return text;
    }());
    WriteText(dir, "bush.tj", kBushTj);
    WriteText(dir, "box.tx", kBoxTx);
    const std::string tmx = WriteText(dir, "m.tmx", MapWithObjects(R"(
  <object id="1" template="tpl/tree.tx" x="4" y="40"/>
  <object id="2" template="tpl/tree.tx" x="30" y="62" width="24" height="24">
   <properties><property name="PropG" type="float" value="0.25"/></properties>
  </object>
  <object id="3" template="tpl/tree.tx" gid="2147483651" x="60" y="50"/>
  <object id="4" template="bush.tj" x="40" y="34"/>
  <object id="5" template="box.tx" x="70" y="10"/>
  <object id="6" template="tpl/tree.tx" x="80" y="60" visible="0"/>
)"));
    // The same map in JSON, as Tiled writes it, its objects still naming their templates.
    const std::string tmj = dir.File("m.tmj");
    ASSERT_TRUE(Succeeds("QT_QPA_PLATFORM=offscreen tiled --export-map '" + tmx + "' '" + tmj + "'"));
    ASSERT_NE(ReadAll(tmj).find("\"template\""), std::string::npos);
    // Tiled's picture once it has put every template's object in place.
    const std::string detached = dir.File("detached.tmx");
    ASSERT_TRUE(
        Succeeds("QT_QPA_PLATFORM=offscreen tiled --export-map --detach-templates '" + tmx + "' '" + detached + "'"));
    const Picture tiled = Rasterize(detached);

    for (const std::string& source : {tmx, tmj}) {
        SCOPED_TRACE(source);
        const std::string out = source + ".in";
        const ToolRun run = Import(source, out);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err.find("shape objects"), std::string::npos) << run.Err;  // carried as game data
        // Scaled objects are smoothed differently at their edges.
        const PictureDifference difference = Compare(RenderWhole(out + "/NewWorld.kzm"), tiled, 48);
        ASSERT_TRUE(difference.SameSize);
        EXPECT_LE(difference.Pixels, 120) << "largest difference " << difference.Largest;
        // Tree 1 (two pieces) keeps the template's PropG, tree 2 (two
        // pieces) has its own, tree 3 (one: its own tile is a cell's) the template's.
        std::vector<float> values = PropGs(out + "/NewWorld.kzm");
        std::sort(values.begin(), values.end());
        EXPECT_EQ(values, (std::vector<float>{0.25f, 0.25f, 0.5f, 0.5f, 0.5f}));
    }
}

// A missing template: its objects left out, the file named, the rest imported.
TEST(Templates, AMissingTemplateIsNamedAndItsObjectsLeftOut)
{
    TempDir dir;
    dir.Write("tiles.png", TilesetPng(4, 2, 16, 16));
    const std::string map = WriteText(dir, "m.tmx", MapWithObjects(R"(
  <object id="1" template="gone.tx" x="4" y="40"/>
  <object id="2" template="gone.tx" gid="3" x="20" y="40"/>
  <object id="3" gid="2" x="40" y="40" width="16" height="16"/>
)"));
    const ToolRun run = Import(map, dir.File("out"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("2 template objects left out: their template is missing: " + dir.File("gone.tx")),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Out.find("25 tiles"), std::string::npos) << run.Out;  // the ground and the plain object
}

}  // namespace
}  // namespace kzm::test
