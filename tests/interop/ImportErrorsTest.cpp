// kzm import on bad input: a clear error naming the problem and exit 1,
// never a crash, a hang or unbounded memory.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interop/Atlas.h"
#include "interop/LayerData.h"
#include "interop/TiledMap.h"
#include "interop/TiledRead.h"
#include "tests/interop/InteropSupport.h"
#include "tests/support/TestFiles.h"

namespace kzm::test {
namespace {

// A tileset of 8 frames of 16 x 16 in a 64 x 32 picture, starting at gid 1, so gids 1 to 8 name
// its frames and 9 lies beyond it; each test writes a tiles.png of that layout with TilesetPng(4,
// 2, 16, 16) beside the map.
const std::string kTileset =
    R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="8" columns="4"><image source="tiles.png" width="64" height="32"/></tileset>)";

// The map's tiles are always 16 x 16. The default 2 x 2 cells make every layer expect 4 gids,
// which is 16 bytes once encoded. Cases pass their own attributes to change the size or the tile
// width, or to make the map infinite.
std::string Map(const std::string& body, const std::string& attributes = R"(width="2" height="2")")
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" )" +
           attributes + R"( tilewidth="16" tileheight="16">
)" + body + "\n</map>\n";
}

// Sized 2 x 2 to match Map's default, so its data must hold exactly 4 gids.
std::string Layer(const std::string& data)
{
    return R"(<layer name="a" width="2" height="2">)" + data + "</layer>";
}

// 2 x 2 cells of tile 1, with the given compression.
std::string Compressed(const std::string& compression, std::size_t bytes)
{
    // Tiled stores gids as 32-bit little-endian values, so only the first cell reads as gid 1 and
    // the rest read as 0. 16 bytes fill a 2 x 2 layer exactly and 8 bytes give two gids. 1 << 18
    // zeros compress small but inflate far past the 16 bytes the layer can hold.
    std::vector<std::uint8_t> raw(bytes, 0);
    raw[0] = 1;
    return R"(<data encoding="base64" compression=")" + compression + R"(">)" +
           interop::EncodeBase64(interop::Compress(raw, interop::ParseCompression(compression, "test"))) + "</data>";
}

// One refused input. Name becomes the test's name, so it must be unique and made of letters and
// digits. Expected is looked for as a substring of standard error. OtherFiles are written as text
// and OtherPictures as bytes, into the same folder as the map.
struct BadInput {
    std::string Name;
    std::string MapName;
    std::string Map;
    std::string Expected;  // in the error
    std::vector<std::pair<std::string, std::string>> OtherFiles{};
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> OtherPictures{};
};

// 64 x 64 cells of tile 1 and `objects` tile objects of a 1024 x 1024
// picture, which the import cuts into 4096 tiles of the grid's size each.
std::string ManyCutPictures(int objects)
{
    // 4096 cells, every one gid 1, so the layer alone gives 4096 tiles.
    std::string cells;
    for (int i = 0; i < 64 * 64; ++i)
        cells += i ? ",1" : "1";
    std::string group = "<objectgroup>";
    // Each object sits at x 0, y 1024; Tiled places a tile object by its bottom-left corner, so
    // the picture covers the map from its top-left. With 2049 objects the count is 4096 + 2049 x
    // 4096 = 8,396,800 tiles, past the bound of 8,388,608 named in the expected error.
    for (int i = 0; i < objects; ++i)
        group += R"(<object gid="9" x="0" y="1024"/>)";
    return Map(
        kTileset +
            R"(<tileset firstgid="9" name="c" tilewidth="1024" tileheight="1024" tilecount="1" columns="0"><tile id="0"><image source="big.png" width="1024" height="1024"/></tile></tileset>)" +
            R"(<layer name="a" width="64" height="64"><data encoding="csv">)" + cells + "</data></layer>" + group +
            "</objectgroup>",
        R"(width="64" height="64")");
}

std::vector<BadInput> Cases()
{
    // A valid 2 x 2 layer, for cases whose fault lies in the map's attributes or its tilesets
    // rather than in the data.
    const std::string csv = Layer(R"(<data encoding="csv">1,2,3,4</data>)");
    // Expected messages are substrings, so a case need only name its fault. Some worked bounds:
    // HugeMap asks for 10,000,000,000 cells against 16,777,216. ZlibTooFewTiles inflates to 8
    // bytes where 2 x 2 gids need 16. LayerOffsetFarAway adds the group's and its child's offsets
    // of 600,000,000 each to the 32-pixel-wide picture, giving 1,200,000,032, even though the
    // child layer is hidden.
    return {
        {"MalformedXml", "m.tmx", "<?xml version=\"1.0\"?>\n<map width=\"2\">\n  <layer name=\"a\">\n</map>\n",
         "m.tmx: malformed XML at line 4, column"},
        {"MalformedJson", "m.tmj", "{\"type\": \"map\",\n  \"width\": 2,,\n}",
         "m.tmj: malformed JSON at line 2, column 14"},
        {"JsonNumberTooLarge", "m.tmj", "{\"type\": \"map\", \"width\": 4e444444444}",
         "m.tmj: unreadable JSON: number overflow parsing '4e444444444'"},
        {"NotAMap", "m.tmx", "<?xml version=\"1.0\"?><tileset/>", "not a TMX map"},
        {"UnknownEncoding", "m.tmx", Map(kTileset + Layer(R"(<data encoding="hex">01</data>)")),
         "unknown layer data encoding \"hex\""},
        {"UnknownCompression", "m.tmx",
         Map(kTileset + Layer(R"(<data encoding="base64" compression="lzma">AAAA</data>)")),
         "unknown layer data compression \"lzma\""},
        {"CsvTooShort", "m.tmx", Map(kTileset + Layer(R"(<data encoding="csv">1,2,3</data>)")),
         "holds 3 tiles, expected 4"},
        {"Base64WrongLength", "m.tmx", Map(kTileset + Layer(R"(<data encoding="base64">AQAAAAEAAAA=</data>)")),
         "holds 8 bytes, expected 16"},
        {"XmlTilesTooMany", "m.tmx",
         Map(kTileset + Layer(R"(<data><tile gid="1"/><tile/><tile/><tile/><tile/></data>)")),
         "more than the 4 tiles expected"},
        {"JsonDataWrongLength", "m.tmj",
         R"({"type":"map","orientation":"orthogonal","width":2,"height":2,"tilewidth":16,"tileheight":16,"layers":[{"type":"tilelayer","name":"a","data":[1,2,3]}]})",
         "holds 3 tiles, expected 4"},
        // A quarter megabyte of zeros behind a 2 x 2 layer: inflating stops at 16 bytes.
        {"ZlibBomb", "m.tmx", Map(kTileset + Layer(Compressed("zlib", 1 << 18))), "inflates past the 16 bytes"},
        {"GzipBomb", "m.tmx", Map(kTileset + Layer(Compressed("gzip", 1 << 18))), "inflates past the 16 bytes"},
        {"ZstdBomb", "m.tmx", Map(kTileset + Layer(Compressed("zstd", 1 << 18))), "inflates past the 16 bytes"},
        {"ZlibTooFewTiles", "m.tmx", Map(kTileset + Layer(Compressed("zlib", 8))), "holds 8 bytes, expected 16"},
        {"ZlibCutShort", "m.tmx",
         Map(kTileset + Layer(R"(<data encoding="base64" compression="zlib">eJxjZGBg</data>)")),
         "damaged or cut short"},
        {"HugeMap", "m.tmx", Map(kTileset + csv, R"(width="100000" height="100000")"),
         "a map of 100000 x 100000 cells is larger than 16777216 cells"},
        {"HugeTile", "m.tmx", Map(kTileset, R"(width="2" height="2" tilewidth="1000000")"), "tilewidth must be"},
        {"HugeChunks", "m.tmx",
         Map(kTileset +
                 R"(<layer name="a" width="2" height="2"><data encoding="csv"><chunk x="-1000000" y="0" width="1" height="1">1</chunk><chunk x="1000000" y="1000" width="1" height="1">1</chunk></data></layer>)",
             R"(width="2" height="2" infinite="1")"),
         "the chunks span"},
        {"MissingTileset", "m.tmx", Map(R"(<tileset firstgid="1" source="missing.tsx"/>)" + csv),
         "cannot read tileset missing.tsx: no such file"},
        {"MissingImage", "m.tmx",
         Map(R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16"><image source="gone.png"/></tileset>)" +
             csv),
         "cannot read image gone.png"},
        {"UnreadableImage", "m.tmx",
         Map(R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16"><image source="m.tmx"/></tileset>)" +
             csv),
         "m.tmx (used by tileset \"t\""},
        {"GidBeyondEveryTileset", "m.tmx", Map(kTileset + Layer(R"(<data encoding="csv">1,2,3,9</data>)")),
         "tile id 9 is beyond every tileset"},
        {"AnimationFrameBeyondTheTileset", "m.tmx",
         Map(R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16"><image source="tiles.png"/>)"
             R"(<tile id="2"><animation><frame tileid="1" duration="5"/><frame tileid="8" duration="5"/></animation>)"
             R"(</tile></tileset>)" +
             Layer(R"(<data encoding="csv">1,2,3,4</data>)")),
         "m.tmx: tile 2 of tileset \"t\" of m.tmx shows tile 8 in its animation, which the tileset does not have"},
        {"ObjectFarAway", "m.tmx",
         Map(kTileset +
             R"(<objectgroup><object id="1" gid="1" x="1e300" y="16" width="16" height="16"/></objectgroup>)"),
         "further than a .kzm map reaches"},
        {"ObjectHuge", "m.tmx",
         Map(kTileset +
             R"(<objectgroup><object id="1" gid="1" x="0" y="16" width="1e300" height="16"/></objectgroup>)"),
         "larger than a .kzm map reaches"},
        {"ReferenceLoop",
         "m.tmx",
         Map(R"(<tileset firstgid="1" source="a.tsx"/>)" + csv),
         "external references form a loop: m.tmx -> a.tsx -> b.tsx -> a.tsx",
         {{"a.tsx", R"(<tileset source="b.tsx"/>)"}, {"b.tsx", R"(<tileset source="a.tsx"/>)"}}},
        // Old JSON keys its tiles by id.
        {"OldJsonTileKeyNotAnId", "m.json",
         R"({"orientation":"orthogonal","width":2,"height":2,"tilewidth":16,"tileheight":16,
 "tilesets":[{"firstgid":1,"name":"c","tilewidth":16,"tileheight":16,"tiles":{"one":{"image":"tiles.png"}}}]})",
         "tile key \"one\" is not a tile id"},
        // Templates that name themselves or each other, and broken ones.
        {"TemplateNamesItself",
         "m.tmx",
         Map(R"(<objectgroup><object id="1" template="self.tx" x="0" y="16"/></objectgroup>)"),
         "external references form a loop: m.tmx -> self.tx -> self.tx",
         {{"self.tx", R"(<template><object template="self.tx"/></template>)"}}},
        {"TemplateLoop",
         "m.tmj",
         R"({"type":"map","orientation":"orthogonal","width":2,"height":2,"tilewidth":16,"tileheight":16,
 "layers":[{"type":"objectgroup","name":"o","objects":[{"id":1,"template":"a.tx","x":0,"y":16}]}]})",
         "external references form a loop: m.tmj -> a.tx -> b.tj -> a.tx",
         {{"a.tx", R"(<template><object template="b.tj"/></template>)"},
          {"b.tj", R"({"type":"template","object":{"template":"a.tx"}})"}}},
        {"TemplateTileWithoutTileset",
         "m.tmx",
         Map(R"(<objectgroup><object id="1" template="t.tx" x="0" y="16"/></objectgroup>)"),
         "a tile template without a <tileset>",
         {{"t.tx", R"(<template><object gid="1"/></template>)"}}},
        {"TemplateMalformed",
         "m.tmx",
         Map(R"(<objectgroup><object id="1" template="t.tj" x="0" y="16"/></objectgroup>)"),
         "t.tj: malformed JSON",
         {{"t.tj", R"({"type":"template","object":{)"}}},
        {"UnknownOrientation", "m.tmx",
         R"(<map orientation="polar" width="2" height="2" tilewidth="16" tileheight="8"/>)",
         "m.tmx: orientation \"polar\" is none of orthogonal, isometric, staggered and hexagonal"},
        // Tiled widens its picture by every layer's offset, hidden or not.
        {"LayerOffsetFarAway", "m.tmj",
         R"({"type":"map","orientation":"isometric","width":2,"height":2,"tilewidth":16,"tileheight":8,
 "layers":[{"type":"group","name":"g","offsetx":6e8,"layers":[
   {"type":"objectgroup","name":"o","offsetx":6e8,"visible":false,"objects":[]}]}]})",
         "m.tmj: a picture from (0, 0) to (1200000032, 16) is larger than a .kzm map reaches"},
        {"UnknownStaggerAxis", "m.tmx",
         R"(<map orientation="staggered" staggeraxis="z" width="2" height="2" tilewidth="16" tileheight="8"/>)",
         "stagger axis \"z\" is neither x nor y"},
        {"HexagonSideLongerThanTile", "m.tmj",
         R"({"type":"map","orientation":"hexagonal","staggeraxis":"x","hexsidelength":20,"width":2,"height":2,"tilewidth":16,"tileheight":16})",
         "hexsidelength 20 is longer than the tile's width"},
        {"HexagonalTilesTooSmall", "m.tmx",
         R"(<map orientation="hexagonal" staggeraxis="y" width="2" height="2" tilewidth="1" tileheight="1"/>)",
         "tiles of 1 x 1 pixels draw nothing on a hexagonal map"},
        // 4096 + 2049 x 4096 tiles, past the bound only once the pictures are cut.
        {"TilesPastTheBoundOnceCut",
         "m.tmx",
         ManyCutPictures(2049),
         "m.tmx: more than 8388608 tiles to import",
         {},
         {{"big.png", TilesetPng(64, 64, 16, 16)}}},
    };
}

// Each parameter is one BadInput from Cases, run in a fresh TempDir.
class ImportRefuses : public ::testing::TestWithParam<BadInput> {};

TEST_P(ImportRefuses, WithAClearErrorAndStatus1)
{
    const BadInput& c = GetParam();
    TempDir dir;
    // Written for every case, so cases using kTileset fail on their own fault rather than on a
    // missing picture.
    dir.Write("tiles.png", TilesetPng(4, 2, 16, 16));
    for (const auto& [name, text] : c.OtherFiles)
        WriteText(dir, name, text);
    for (const auto& [name, bytes] : c.OtherPictures)
        dir.Write(name, bytes);
    WriteText(dir, c.MapName, c.Map);
    // Relative names, so that the messages are short and predictable.
    const std::string command = "cd '" + dir.Path() + "' && " + std::string(KZM_BIN_DIR) + "/kzm import " + c.MapName +
                                " -o out 2>err >/dev/null; echo $? >status";
    // The shell's last command is echo, so system returns 0 whenever the shell ran. kzm's own exit
    // status is read from the status file instead, where a crash by signal would show as 128 plus
    // the signal number rather than 1.
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadAll(dir.File("status")), "1\n");
    const std::string error = ReadAll(dir.File("err"));
    // Every message must carry the tool's prefix as well as the case's own words.
    EXPECT_NE(error.find("kzm import: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    // A refused import leaves no map behind in the output folder.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out/NewWorld.kzm")));
}

// The third argument names each instance after its case's Name, so a failure is reported under a
// name such as ZlibBomb.
INSTANTIATE_TEST_SUITE_P(Inputs, ImportRefuses, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.Name; });

// An atlas past its bound says how large it would have been.
// Every node of a TMX file is named by line and column as it is read, so the
// index must agree with counting from the start at every offset: first and
// last byte, empty lines, a line break itself, CR LF, and past the end.
TEST(LineIndex, NamesEveryOffsetAsCountingFromTheStartDoes)
{
    // Empty text, a single byte, CR LF with blank lines, and a small TMX-like text.
    for (const std::string& text : {std::string(), std::string("a"), std::string("\n\nab\r\ncd\n"),
                                    std::string("<map>\n  <object/>\n\n</map>")}) {
        const interop::LineIndex index(text);
        // Offsets run two past the end. The reference loop below stops at the text's end, so every
        // offset beyond it must report the same place as the end itself.
        for (std::size_t offset = 0; offset <= text.size() + 2; ++offset) {
            int line = 1, column = 1;
            for (std::size_t i = 0; i < std::min(offset, text.size()); ++i) {
                column = text[i] == '\n' ? 1 : column + 1;
                line += text[i] == '\n';
            }
            EXPECT_EQ(index.At(offset), "line " + std::to_string(line) + ", column " + std::to_string(column))
                << "offset " << offset << " of \"" << text << "\"";
        }
    }
}

TEST(Atlas, PastItsBoundSaysHowLargeItWouldBe)
{
    // Frames of 2 x 2 pixels, 16 bytes of RGBA each like the frame vector below, with 16 as the
    // bound that the six frames added next overrun.
    interop::Atlas atlas(2, 2, 16);
    std::vector<std::uint8_t> frame(16, 0);
    // The frames differ in their first byte, so each one is new and takes the next index, 0 to 5.
    for (std::uint8_t i = 0; i < 6; ++i) {
        frame[0] = i;
        EXPECT_EQ(atlas.Add(frame), i);
    }
    frame[0] = 3;
    EXPECT_EQ(atlas.Add(frame), 3) << "an identical frame is stored once, even past the bound";
    EXPECT_FALSE(atlas.Fits());
    interop::Atlas::Layout layout;
    try {
        // Build must throw TiledError; reaching FAIL means it built anyway. The message's 6 x 4 is
        // three columns and two rows of 2 x 2 frames.
        atlas.Build(layout);
        FAIL() << "built an atlas past its bound";
    } catch (const interop::TiledError& error) {
        EXPECT_NE(std::string(error.what()).find("would be 6 x 4 pixels (6 frames of 2 x 2)"), std::string::npos)
            << error.what();
    }
}

// An animated tile's still is found by its frame: no frame with the same
// pixels, before or after, may share it.
TEST(Atlas, AFrameOfItsOwnIsNeverShared)
{
    // Frames of a single RGBA pixel, 4 bytes each, with no bound given.
    interop::Atlas atlas(1, 1);
    const std::vector<std::uint8_t> red{255, 0, 0, 255};
    EXPECT_EQ(atlas.Add(red), 0);
    // AddOwn always takes a new index, even for pixels already stored, while Add looks only among
    // frames added by Add. So the later Add of red still returns 0, and the count is 3.
    EXPECT_EQ(atlas.AddOwn(red), 1);
    EXPECT_EQ(atlas.AddOwn(red), 2);
    EXPECT_EQ(atlas.Add(red), 0);
    EXPECT_EQ(atlas.FrameCount(), 3);
    interop::Atlas::Layout layout;
    const std::vector<std::uint8_t> pixels = atlas.Build(layout);
    // 4 bytes of RGBA for each cell of the layout, used or not.
    ASSERT_EQ(pixels.size(), 4u * layout.Columns * layout.Rows);
    // With 1 x 1 frames, frame k starts at byte 4k whatever the column count, so bytes 8 to 11 are
    // frame 2, the second owned copy of red.
    EXPECT_EQ(std::vector<std::uint8_t>(pixels.begin() + 8, pixels.begin() + 12), red);

    // A bound of 2, overrun by the third frame, yet the indices still count up.
    interop::Atlas small(1, 1, 2);  // past its bound, still counted apart
    small.AddOwn(red);
    small.AddOwn(red);
    EXPECT_EQ(small.AddOwn(red), 2);
    // No frame has been added by Add yet, so red gets the new index 3, and the next Add of red
    // finds it.
    EXPECT_EQ(small.Add(red), 3);
    EXPECT_EQ(small.Add(red), 3);
}

// A 4 x 4 picture repeated over 64 x 64 cells would be 65,536 copies, more
// than the 4,096 tiles, and its size the atlas's frame size: every tile cut
// in sixteen. In blocks of 64 x 64 copies it is 16 pictures, each cut into
// 256 frames of the tiles' size.
TEST(Atlas, ASmallPictureRepeatedOverTheMapKeepsTheTilesFrame)
{
    TempDir dir;
    dir.Write("tiles.png", TilesetPng(4, 2, 16, 16));
    dir.Write("dot.png", MarkedPng(4, 4, 1));
    // A 64 x 64 layer of gid 1: 4096 tiles, half of the 8192 reported.
    std::string cells = "1";
    for (int i = 1; i < 64 * 64; ++i)
        cells += ",1";
    const std::string map = WriteText(
        dir, "m.tmx",
        Map(kTileset + R"(<imagelayer name="dots" repeatx="1" repeaty="1"><image source="dot.png"/></imagelayer>
 <layer name="a" width="64" height="64"><data encoding="csv">)" +
                cells + "</data></layer>",
            R"(width="64" height="64")"));
    const ToolRun run = Import(map, dir.File("out"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    // 4096 tiles come from the layer and 16 pictures x 256 frames = 4096 from the repeated dots.
    EXPECT_NE(run.Out.find("8192 tiles"), std::string::npos) << run.Out;
    // The frames keep the grid's 16 x 16, not the dot picture's 4 x 4.
    EXPECT_NE(run.Out.find("frames of 16 x 16"), std::string::npos) << run.Out;
}

TEST(Atlas, LaysFramesOutAsTheEngineCutsThem)
{
    // Frames 2 pixels wide and 1 tall, 8 bytes of RGBA, each filled with its own number so its
    // place in the picture shows.
    interop::Atlas atlas(2, 1);
    for (std::uint8_t i = 1; i <= 5; ++i)
        atlas.Add(std::vector<std::uint8_t>(8, i));
    interop::Atlas::Layout layout;
    const std::vector<std::uint8_t> pixels = atlas.Build(layout);
    // Five frames in two columns take three rows, which leaves the last cell empty.
    ASSERT_EQ(layout.Columns, 2);
    ASSERT_EQ(layout.Rows, 3);
    // Frame k at column k mod 2, row k / 2; the unused cell transparent.
    for (int k = 0; k < 6; ++k) {
        // Each row of the picture is 2 columns x 2 pixels = 4 pixels, so frame k starts at pixel
        // (k / 2) x 4 + (k % 2) x 2, times 4 bytes. Frame 3 starts at byte 24 and holds 4.
        const std::size_t at = (static_cast<std::size_t>(k / 2) * 4 + static_cast<std::size_t>(k % 2) * 2) * 4;
        EXPECT_EQ(pixels[at], k < 5 ? k + 1 : 0) << "frame " << k;
    }
}

}  // namespace
}  // namespace kzm::test

namespace kzm::test {
namespace {

// What a .kzm map cannot hold is said, one line with a count each, and the
// rest imported.
TEST(ImportReports, WhatAKzmMapCannotHoldAndImportsTheRest)
{
    TempDir dir;
    dir.Write("tiles.png", TilesetPng(4, 2, 16, 16));
    // An 8 x 8 picture. As tile 0 of tileset c it animates into tile 1, whose picture is
    // tiles.png, so the frames differ in size and the tile is imported as its first frame. The
    // same picture also fills the repeated image layer.
    dir.Write("back.png", MarkedPng(8, 8, 1));
    const std::string map =
        WriteText(dir, "m.tmx",
                  Map(R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16"><image source="tiles.png"/>
  <tile id="1"><animation><frame tileid="2" duration="10"/></animation></tile></tileset>
 <tileset firstgid="9" name="c" tilewidth="8" tileheight="8">
  <tile id="0"><image source="back.png"/><animation><frame tileid="0" duration="10"/><frame tileid="1" duration="10"/></animation></tile>
  <tile id="1"><image source="tiles.png"/></tile></tileset>
 <layer name="a" width="2" height="2" parallaxx="0.5"><data encoding="csv">1,2,2,0</data></layer>
 <imagelayer name="sky" repeatx="1"><image source="back.png"/></imagelayer>
 <objectgroup name="o">
  <object id="1" x="1" y="1" width="4" height="4"/>
  <object id="2" x="1" y="1"><ellipse/></object>
  <object id="3" x="1" y="1"><polygon points="0,0 1,1 0,1"/></object>
  <object id="4" x="1" y="1"><point/></object>
  <object id="5" x="1" y="1"><text>hi</text></object>
  <object id="6" gid="1" x="1" y="17" width="16" height="16" rotation="45"/>
  <object id="7" gid="1" x="1" y="17" width="16" height="16"/>
  <object id="8" gid="9" x="1" y="9" width="8" height="8"/>
 </objectgroup>)",
                      R"(width="2" height="2" backgroundcolor="#102030")"));
    // Each reported loss has one source here: the parallax of layer a, the text object, rotated
    // object 6, the animation in tileset c and the background colour.
    const ToolRun run = Import(map, dir.File("out"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    for (const std::string line :
         {"kzm import: 1 text objects kept with their words, without their font",
          "kzm import: 1 rotated tile objects not drawn (kept as game data)",
          "kzm import: 1 layers imported without their parallax factors",
          "kzm import: 1 animated tiles imported as their first frame: their frames' pictures differ in size",
          "kzm import: 1 background colour left out"})
        EXPECT_NE(run.Err.find(line), std::string::npos) << line << " in\n" << run.Err;
    // Three tiles, the image layer repeated across the map (four copies in
    // one picture, two tiles wide) and the two unrotated tile objects; the
    // animation of tile 1, which two cells show.
    EXPECT_NE(run.Out.find("3 layers, 7 tiles, 1 animations"), std::string::npos) << run.Out;
    // The repeated image layer imports as tiles, so its repetition is not reported as lost.
    EXPECT_EQ(run.Err.find("repeated"), std::string::npos) << run.Err;
    // Shapes and points are the game's, not lost.
    EXPECT_EQ(run.Err.find("shape objects"), std::string::npos) << run.Err;
    // Rectangles, ellipses, polygons and points are kept as game data, so no line reports them.
    EXPECT_EQ(run.Err.find("point objects"), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace kzm::test
