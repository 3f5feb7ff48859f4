// JSON maps as Tiled wrote them before 1.2: "properties" an object of
// name -> value beside "propertytypes", and a tileset's "tiles" an object
// keyed by tile id. They import as Tiled draws them, their properties kept.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "mapdata/TKZMReader.h"
#include "tests/interop/InteropSupport.h"
#include "tests/support/TestFiles.h"

namespace kzm::test {
namespace {

// Ground on .kzm layer 1, objects on layer 3 (map order kept); tile 3
// animated (its first frame, tile 10, shows); a collection tileset in its own
// old-style file; an object with an extra value.
const std::string kOldMap = R"({ "version":1, "tiledversion":"1.1.6", "orientation":"orthogonal",
 "renderorder":"right-down", "width":4, "height":3, "tilewidth":16, "tileheight":16, "nextobjectid":3,
 "properties":{"Name":"Old times", "LayerCount":9}, "propertytypes":{"Name":"string", "LayerCount":"int"},
 "tilesets":[
  {"firstgid":1, "name":"tiles", "tilewidth":16, "tileheight":16, "tilecount":8, "columns":4,
   "image":"tiles.png", "imagewidth":64, "imageheight":32, "margin":0, "spacing":0,
   "tiles":{"2":{"animation":[{"tileid":5,"duration":100},{"tileid":2,"duration":100}]}},
   "tileproperties":{"4":{"solid":true}}, "tilepropertytypes":{"4":{"solid":"bool"}}},
  {"firstgid":9, "source":"collection.json"}],
 "layers":[
  {"type":"tilelayer", "name":"ground", "x":0, "y":0, "width":4, "height":3, "visible":true, "opacity":1,
   "data":[1,2,3,4,5,6,7,8,1,2,3,4], "properties":{"Layer":1}, "propertytypes":{"Layer":"int"}},
  {"type":"objectgroup", "name":"things", "x":0, "y":0, "visible":true, "opacity":1, "draworder":"topdown",
   "properties":{"Layer":3}, "propertytypes":{"Layer":"int"},
   "objects":[
    {"id":1, "gid":9, "x":4, "y":40, "width":16, "height":32, "rotation":0, "visible":true, "name":"", "type":"",
     "properties":{"PropG":0.5}, "propertytypes":{"PropG":"float"}},
    {"id":2, "gid":10, "x":30, "y":44, "width":24, "height":16, "rotation":0, "visible":true, "name":"", "type":""}]}]
})";

const std::string kOldCollection = R"({ "name":"collection", "tilewidth":24, "tileheight":32, "tilecount":2,
 "columns":0, "margin":0, "spacing":0,
 "tiles":{"1":{"image":"wide.png", "imagewidth":24, "imageheight":16},
          "0":{"image":"tall.png", "imagewidth":16, "imageheight":32}}})";

TEST(OldJson, ImportsAsTiledDrawsItWithItsProperties)
{
    TempDir dir;
    dir.Write("tiles.png", TilesetPng(4, 2, 16, 16));
    dir.Write("tall.png", MarkedPng(16, 32, 1));
    dir.Write("wide.png", MarkedPng(24, 16, 2));
    WriteText(dir, "collection.json", kOldCollection);
    const std::string map = WriteText(dir, "old.json", kOldMap);

    const ToolRun run = Import(map, dir.File("out"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const PictureDifference difference = Compare(RenderWhole(dir.File("out/NewWorld.kzm")), Rasterize(map));
    ASSERT_TRUE(difference.SameSize);
    EXPECT_EQ(difference.Pixels, 0) << "largest difference " << difference.Largest;

    const Ref<TRespReadKZM> read = TKZMReader::Read(FromUtf8(dir.File("out/NewWorld.kzm")));
    TRKLevel& level = *read->GetLevel();
    EXPECT_EQ(level.GetDimensions()->Name, u"Old times");
    EXPECT_EQ(level.GetDimensions()->LayerCount, 9);
    std::set<std::int32_t> layers;
    int extra = 0;
    for (const auto& entry : level.GetTiles()->Entries()) {
        layers.insert(As<TRKTile>(entry)->Layer);
        extra += As<TRKTile>(entry)->PropG == 0.5f;
    }
    EXPECT_EQ(layers, (std::set<std::int32_t>{1, 3}));
    EXPECT_EQ(extra, 2);  // the tall object, cut into two pieces
}

}  // namespace
}  // namespace kzm::test
