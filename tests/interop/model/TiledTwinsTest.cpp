// A TMX map and its twin in JSON read to the same TiledMap, or are refused
// with the same words after their own "where". Most cases are one field of a
// small map set to a valid, edge or invalid value in both syntaxes; the rest
// are whole maps for what is more than one field (chunks, encodings,
// external files, templates, JSON's older forms).
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "interop/LayerData.h"
#include "interop/TiledMap.h"
#include "tests/interop/model/TiledMapText.h"
#include "tests/support/TestFiles.h"

namespace kzm::test {
namespace {

// One parameter row. Tmx and Json are written as m.tmx and m.tmj into one temporary folder, next
// to the Files they name.
struct Twins {
    // Also the gtest test name through the instantiation lambdas, so it must be unique in its
    // suite and use only letters, digits and underscores.
    std::string Name;
    // Whole file texts, not paths: ReadMap writes each to disk before reading it.
    std::string Tmx, Json;
    // Either text the model's description holds (both must agree on more
    // than each other), or "!" and the end of both refusals.
    std::string Expect;
    // Written into the maps' folder before either map is read, as pairs of file name and text.
    std::vector<std::pair<std::string, std::string>> Files{};  // tilesets and templates beside the maps
};

// The elements of the small map a field is set on.
enum class On {
    // Attributes of the map element in TMX, and top-level members in JSON.
    Map,
    Property,
    Tileset,
    TileOffset,
    // In JSON, OneField renames source to image and trans to transparentcolor.
    Image,
    Tile,
    // The single frame inside the one tile's animation.
    Frame,
    TileLayer,
    ObjectGroup,
    Object,
    // Not attributes: each Tmx text is appended as a child element of the object, and each Json
    // value becomes an object member of that name, e.g. "point":true.
    Mark,
    ImageLayer
};

// One setting, written the way each syntax writes it.
struct Field {
    std::string Name;
    std::string Tmx;   // an attribute's text, or for a Mark the child element
    std::string Json;  // a member's value as JSON writes it
};
using Fields = std::vector<Field>;

// A small map: a tileset of one image with a tile offset and one animated
// tile, a 2 x 2 tile layer, an object layer with one rectangle, an image
// layer, one property on the map.
std::map<On, Fields> SmallMap()
{
    // Returned by value, so every OneField call edits its own copy. Every element has default
    // fields except Mark, so the object starts as a plain rectangle.
    return {
        {On::Map,
         {{"orientation", "orthogonal", R"("orthogonal")"},
          {"renderorder", "right-down", R"("right-down")"},
          {"width", "2", "2"},
          {"height", "2", "2"},
          {"tilewidth", "16", "16"},
          {"tileheight", "16", "16"},
          {"infinite", "0", "false"}}},
        {On::Property, {{"name", "Name", R"("Name")"}, {"value", "Twin", R"("Twin")"}}},
        {On::Tileset,
         {{"firstgid", "1", "1"}, {"name", "t", R"("t")"}, {"tilewidth", "16", "16"}, {"tileheight", "16", "16"}}},
        {On::TileOffset, {{"x", "0", "0"}, {"y", "0", "0"}}},
        {On::Image, {{"source", "tiles.png", R"("tiles.png")"}}},
        {On::Tile, {{"id", "1", "1"}}},
        {On::Frame, {{"tileid", "2", "2"}, {"duration", "100", "100"}}},
        {On::TileLayer, {{"name", "ground", R"("ground")"}, {"visible", "1", "true"}, {"opacity", "1", "1"}}},
        {On::ObjectGroup, {{"name", "things", R"("things")"}, {"draworder", "topdown", R"("topdown")"}}},
        {On::Object,
         {{"id", "1", "1"}, {"x", "0", "0"}, {"y", "16", "16"}, {"width", "16", "16"}, {"height", "16", "16"}}},
        {On::Mark, {}},
        {On::ImageLayer, {{"name", "sky", R"("sky")"}, {"visible", "1", "true"}, {"opacity", "1", "1"}}},
    };
}

// Gives ` name="text"` per field, each with a leading space, so the result goes straight after an
// element name. Empty Fields give "". Values are placed between the quotes as they are.
std::string XmlAttributes(const Fields& fields)
{
    std::string text;
    for (const Field& field : fields)
        text += " " + field.Name + "=\"" + field.Tmx + "\"";
    return text;
}

// "name":value,... with names renamed where JSON calls them otherwise.
std::string JsonMembers(const Fields& fields, const std::map<std::string, std::string>& renamed = {})
{
    std::string text;
    for (const Field& field : fields) {
        // Looked up by the TMX name, e.g. with {"source","image"} the field source/"tiles.png"
        // gives "image":"tiles.png".
        const auto other = renamed.find(field.Name);
        // A comma goes only before members after the first, so there is never a trailing comma.
        text += std::string(text.empty() ? "" : ",") + "\"" + (other == renamed.end() ? field.Name : other->second) +
                "\":" + field.Json;
    }
    return text;
}

// JSON members, those that are there, comma-separated.
std::string Join(std::initializer_list<std::string> parts)
{
    std::string text;
    // Empty parts are skipped so that a group with no members leaves no ",,". For example,
    // Join({"a","","b"}) gives "a,b".
    for (const std::string& part : parts)
        if (!part.empty())
            text += (text.empty() ? "" : ",") + part;
    return text;
}

// The small map with one field set (tmx nullptr: the field left out of both).
Twins OneField(const std::string& name, On on, const std::string& field, const char* tmx, const std::string& json,
               const std::string& expect)
{
    std::map<On, Fields> map = SmallMap();
    // Every On key is filled by SmallMap, so this refers to an existing list.
    Fields& fields = map[on];
    // The default of the same name is removed first, so a set field replaces it instead of
    // appearing twice. With tmx null only the removal happens and json goes unused, e.g.
    // WidthAbsent has no width in either syntax.
    std::erase_if(fields, [&](const Field& given) { return given.Name == field; });
    // Appended last, so the set field is the element's final attribute or member.
    if (tmx)
        fields.push_back({field, tmx, json});

    std::string marks;
    // Marks are concatenated, so several child elements would follow one another inside the
    // object.
    for (const Field& mark : map[On::Mark])
        marks += mark.Tmx;
    // The TMX skeleton is fixed apart from the attributes. The CSV data 1,2,3,4 fills the 2 x 2
    // layer, and the image layer always shows back.png.
    const std::string tmxText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\"" + XmlAttributes(map[On::Map]) + ">\n" +
        " <properties><property" + XmlAttributes(map[On::Property]) + "/></properties>\n" + " <tileset" +
        XmlAttributes(map[On::Tileset]) + "><tileoffset" + XmlAttributes(map[On::TileOffset]) + "/><image" +
        XmlAttributes(map[On::Image]) + "/><tile" + XmlAttributes(map[On::Tile]) + "><animation><frame" +
        XmlAttributes(map[On::Frame]) + "/></animation></tile></tileset>\n" + " <layer" +
        XmlAttributes(map[On::TileLayer]) + "><data encoding=\"csv\">1,2,3,4</data></layer>\n" + " <objectgroup" +
        XmlAttributes(map[On::ObjectGroup]) + "><object" + XmlAttributes(map[On::Object]) + ">" + marks +
        "</object></objectgroup>\n" + " <imagelayer" + XmlAttributes(map[On::ImageLayer]) +
        "><image source=\"back.png\"/></imagelayer>\n</map>\n";
    // JSON puts an image's members on the tileset itself, under other names.
    const auto image = JsonMembers(map[On::Image], {{"source", "image"}, {"trans", "transparentcolor"}});
    // The tile's members plus an animation array holding the one frame.
    const std::string tile =
        Join({JsonMembers(map[On::Tile]), "\"animation\":[{" + JsonMembers(map[On::Frame]) + "}]"});
    // Fixed members are joined ahead of the field members. The property gets "type":"string"
    // before its name and value. Mark members join the object's own members, and Join keeps the
    // commas right when Mark is empty.
    const std::string jsonText =
        "{" + Join({R"("type":"map","version":"1.8")", JsonMembers(map[On::Map])}) + ",\n \"properties\":[{" +
        Join({R"("type":"string")", JsonMembers(map[On::Property])}) + "}],\n \"tilesets\":[{" +
        Join({JsonMembers(map[On::Tileset]), "\"tileoffset\":{" + JsonMembers(map[On::TileOffset]) + "}", image,
              "\"tiles\":[{" + tile + "}]"}) +
        "}],\n \"layers\":[{" +
        Join({R"("type":"tilelayer")", JsonMembers(map[On::TileLayer]), R"("data":[1,2,3,4])"}) + "},\n  {" +
        Join({R"("type":"objectgroup")", JsonMembers(map[On::ObjectGroup]),
              "\"objects\":[{" + Join({JsonMembers(map[On::Object]), JsonMembers(map[On::Mark])}) + "}]"}) +
        "},\n  {" + Join({R"("type":"imagelayer")", JsonMembers(map[On::ImageLayer]), R"("image":"back.png")"}) +
        "}]}\n";
    // No other files: every OneField map is self-contained.
    return {name, tmxText, jsonText, expect};
}

// Each row: the field, its text in TMX and value in JSON, and what both read.
std::vector<Twins> FieldCases()
{
    // Example row: RenderOrder replaces renderorder's default with left-up in both texts. It
    // passes when both descriptions are equal and contain "renderorder=left-up ". The trailing
    // space in most expectations ends the value, so e.g. "size=2x2 " would not match 2x20. A
    // leading "!" instead expects both reads to fail with that ending.
    return {
        // The map.
        OneField("Isometric", On::Map, "orientation", "isometric", R"("isometric")", "map isometric "),
        OneField("RenderOrder", On::Map, "renderorder", "left-up", R"("left-up")", "renderorder=left-up "),
        OneField("StaggerAxis", On::Map, "staggeraxis", "x", R"("x")", "stagger=x/odd "),
        OneField("StaggerIndex", On::Map, "staggerindex", "even", R"("even")", "stagger=y/even "),
        OneField("HexSide", On::Map, "hexsidelength", "8", "8", "hexside=8 "),
        OneField("HexSideNegative", On::Map, "hexsidelength", "-1", "-1",
                 "!hexsidelength must be a whole number from 0 to 4096"),
        // Tiled reads infinite, visible and repeat as any whole number, true when not 0.
        OneField("InfiniteTwo", On::Map, "infinite", "2", "2", "infinite=1 "),
        OneField("InfiniteTrue", On::Map, "infinite", "1", "true", "infinite=1 "),
        OneField("InfiniteNotANumber", On::Map, "infinite", "yes", R"("yes")", "!infinite \"yes\" is not a number"),
        OneField("WidthZero", On::Map, "width", "0", "0", "!width must be a whole number from 1 to 1048576"),
        OneField("WidthFraction", On::Map, "width", "2.5", "2.5", "!width must be a whole number from 1 to 1048576"),
        OneField("WidthWholeWithDecimals", On::Map, "width", "2.0", "2.0", "size=2x2 "),
        OneField("WidthAbsent", On::Map, "width", nullptr, "", "!width must be a whole number from 1 to 1048576"),
        OneField("WidthEmpty", On::Map, "width", "", R"("")", "!width \"\" is not a number"),
        OneField("TileTooWide", On::Map, "tilewidth", "5000", "5000",
                 "!tilewidth must be a whole number from 1 to 4096"),
        // A JSON boolean where a number belongs is 1 or 0, as Tiled reads it.
        OneField("TileHeightTrue", On::Map, "tileheight", "1", "true", "tile=16x1 "),
        OneField("Background", On::Map, "backgroundcolor", "#102030", R"("#102030")", "background=1"),
        OneField("BackgroundEmpty", On::Map, "backgroundcolor", "", R"("")", "background=0"),
        // Properties: every value as text.
        OneField("PropertyNumber", On::Property, "value", "0.5", "0.5", "property Name=\"0.5\""),
        // A whole float is written as the XML twin writes it.
        OneField("PropertyWholeFloat", On::Property, "value", "3", "3.0", "property Name=\"3\""),
        OneField("PropertyBoolean", On::Property, "value", "true", "true", "property Name=\"true\""),
        // Tilesets.
        OneField("FirstGid", On::Tileset, "firstgid", "5", "5", "tileset firstgid=5 "),
        OneField("FirstGidZero", On::Tileset, "firstgid", "0", "0",
                 "!firstgid must be a whole number from 1 to 268435455"),
        OneField("TilesetName", On::Tileset, "name", "ground tiles", R"("ground tiles")", "\"ground tiles\""),
        OneField("TilesetTileWidthAbsent", On::Tileset, "tilewidth", nullptr, "",
                 "!tilewidth must be a whole number from 1 to 4096"),
        OneField("Margin", On::Tileset, "margin", "2", "2", "margin=2 "),
        OneField("SpacingTrue", On::Tileset, "spacing", "1", "true", "spacing=1 "),
        OneField("SpacingNegative", On::Tileset, "spacing", "-1", "-1",
                 "!spacing must be a whole number from 0 to 4096"),
        OneField("ObjectAlignment", On::Tileset, "objectalignment", "bottom", R"("bottom")", "alignment=bottom"),
        OneField("TileOffsetY", On::TileOffset, "y", "-3", "-3", "offset=0,-3 "),
        OneField("TileOffsetFraction", On::TileOffset, "x", "0.5", "0.5",
                 "!x must be a whole number from -65536 to 65536"),
        OneField("Trans", On::Image, "trans", "ff00ff", R"("ff00ff")", "image tiles.png trans=ff00ff\n"),
        OneField("TransEmpty", On::Image, "trans", "", R"("")", "image tiles.png\n"),
        OneField("TransNotAColour", On::Image, "trans", "#zz", R"("#zz")",
                 "!\"#zz\" is not a colour (#RRGGBB or #AARRGGBB)"),
        OneField("TileIdNegative", On::Tile, "id", "-1", "-1", "!id must be a whole number from 0 to 1048575"),
        OneField("TileIdAbsent", On::Tile, "id", nullptr, "", "!id must be a whole number from 0 to 1048575"),
        OneField("FrameTile", On::Frame, "tileid", "3", "3", "tile 1 animation=3:100\n"),
        OneField("FrameTileNotANumber", On::Frame, "tileid", "x", R"("x")", "!tileid \"x\" is not a number"),
        OneField("FrameTileNegative", On::Frame, "tileid", "-1", "-1",
                 "!tileid must be a whole number from 0 to 1048575"),
        // Tiled reads a missing duration as 0: the animation stops there.
        OneField("DurationAbsent", On::Frame, "duration", nullptr, "", "tile 1 animation=2:0\n"),
        OneField("DurationLongest", On::Frame, "duration", "2147483647", "2147483647",
                 "tile 1 animation=2:2147483647\n"),
        OneField("DurationNegative", On::Frame, "duration", "-5", "-5",
                 "!duration must be a whole number from 0 to 2147483647"),
        OneField("DurationFraction", On::Frame, "duration", "2.5", "2.5",
                 "!duration must be a whole number from 0 to 2147483647"),
        // Layers.
        OneField("VisibleTwo", On::TileLayer, "visible", "2", "2", "\"ground\" visible=1 "),
        OneField("VisibleNegative", On::TileLayer, "visible", "-1", "-1", "\"ground\" visible=1 "),
        OneField("VisibleFraction", On::TileLayer, "visible", "0.5", "0.5", "\"ground\" visible=1 "),
        OneField("VisibleZero", On::TileLayer, "visible", "0", "false", "\"ground\" visible=0 "),
        OneField("VisibleWord", On::TileLayer, "visible", "false", R"("false")", "!visible \"false\" is not a number"),
        OneField("Opacity", On::TileLayer, "opacity", "0.5", "0.5", "opacity=0.5 "),
        OneField("OpacityAboveOne", On::TileLayer, "opacity", "2", "2", "\"ground\" visible=1 opacity=1 "),
        OneField("Tint", On::TileLayer, "tintcolor", "#80ff0000", R"("#80ff0000")", "tint=80ff0000 "),
        OneField("TintWithoutAlpha", On::TileLayer, "tintcolor", "ff0000", R"("ff0000")", "tint=ffff0000 "),
        OneField("OffsetX", On::TileLayer, "offsetx", "3.5", "3.5", "offset=3.5,0 "),
        OneField("OffsetYTrue", On::TileLayer, "offsety", "1", "true", "offset=0,1 "),
        OneField("ParallaxX", On::TileLayer, "parallaxx", "0.5", "0.5", "parallax=0.5,1 "),
        OneField("LayerNameEmpty", On::TileLayer, "name", "", R"("")", "layer tiles \"\" "),
        OneField("DrawOrderIndex", On::ObjectGroup, "draworder", "index", R"("index")", "topdown=0 "),
        OneField("RepeatX", On::ImageLayer, "repeatx", "1", "true", "repeat=1,0\n"),
        OneField("RepeatYTwo", On::ImageLayer, "repeaty", "2", "2", "repeat=0,1\n"),
        OneField("RepeatXZero", On::ImageLayer, "repeatx", "0", "false", "\"sky\" visible=1 opacity=1 "),
        OneField("RepeatXWord", On::ImageLayer, "repeatx", "yes", R"("yes")", "!repeatx \"yes\" is not a number"),
        // Objects.
        OneField("Gid", On::Object, "gid", "2", "2", "object tile gid=2 "),
        OneField("GidFlipped", On::Object, "gid", "2147483650", "2147483650", "object tile gid=2147483650 "),
        OneField("GidZero", On::Object, "gid", "0", "0", "object rectangle gid=0 "),
        OneField("GidNegative", On::Object, "gid", "-1", "-1", "!gid must be a whole number from 0 to 4294967295"),
        OneField("GidPast32Bits", On::Object, "gid", "4294967296", "4294967296",
                 "!gid must be a whole number from 0 to 4294967295"),
        OneField("GidFraction", On::Object, "gid", "1.5", "1.5", "!gid must be a whole number from 0 to 4294967295"),
        OneField("GidWord", On::Object, "gid", "one", R"("one")", "!gid \"one\" is not a number"),
        OneField("ObjectX", On::Object, "x", "1.5", "1.5", " at 1.5,16 "),
        OneField("ObjectXEmpty", On::Object, "x", "", R"("")", "!x \"\" is not a number"),
        OneField("ObjectWidthTrue", On::Object, "width", "1", "true", " size=1x16 "),
        OneField("Rotation", On::Object, "rotation", "45", "45", " rotation=45 "),
        OneField("ObjectVisibleZero", On::Object, "visible", "0", "false", " rotation=0 visible=0 "),
        OneField("ObjectVisibleTwo", On::Object, "visible", "2", "2", " rotation=0 visible=1 "),
        OneField("ObjectVisibleWord", On::Object, "visible", "abc", R"("abc")", "!visible \"abc\" is not a number"),
        OneField("Point", On::Mark, "point", "<point/>", "true", "object point "),
        OneField("Ellipse", On::Mark, "ellipse", "<ellipse/>", "true", "object ellipse "),
        OneField("Polygon", On::Mark, "polygon", R"(<polygon points="0,0 1,1 0,1"/>)",
                 R"([{"x":0,"y":0},{"x":1,"y":1},{"x":0,"y":1}])", "object polygon "),
        OneField("PolylinePoints", On::Mark, "polyline", R"(<polyline points=" 0,0  1.5,-2 "/>)",
                 R"([{"x":0,"y":0},{"x":1.5,"y":-2}])", " points=0,0;1.5,-2\n"),
        OneField("PointNotANumber", On::Mark, "polygon", R"(<polygon points="0,0 a,1"/>)",
                 R"([{"x":0,"y":0},{"x":"a","y":1}])", "!x \"a\" is not a number"),
        OneField("ObjectId", On::Object, "id", "7", "7", " id=7 "),
        OneField("ObjectName", On::Object, "name", "door", R"("door")", " name=\"door\" "),
        // Tiled 1.9 calls an object's type its class; either is read.
        OneField("ObjectType", On::Object, "type", "Warp", R"("Warp")", " class=\"Warp\" "),
        OneField("ObjectClass", On::Object, "class", "Warp", R"("Warp")", " class=\"Warp\" "),
        OneField("Text", On::Mark, "text", "<text>hi</text>", R"({"text":"hi"})", " words=\"hi\"\n"),
        OneField("TextWithoutWords", On::Mark, "text", "<text/>", R"({"wrap":true})", " words=\"\"\n"),
    };
}

// Leaves the map element open after a space, so callers append width, height and the rest.
const std::string kTmxHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" tilewidth="16" tileheight="16" )";
// Ends with a comma so that more members can follow.
const std::string kJsonHead =
    R"({"type":"map","version":"1.8","orientation":"orthogonal","renderorder":"right-down","tilewidth":16,"tileheight":16,)";
const std::string kTmxTileset =
    R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16"><image source="tiles.png"/></tileset>)";
// Ends with a comma because layers always follow it.
const std::string kJsonTileset =
    R"("tilesets":[{"firstgid":1,"name":"t","tilewidth":16,"tileheight":16,"image":"tiles.png"}],)";

// 2 x 2 cells of a finite map, in TMX and in JSON: data given as the layer's
// inside (TMX) and its members after "type" (JSON).
Twins TileData(const std::string& name, const std::string& tmxData, const std::string& jsonData,
               const std::string& expect)
{
    // tmxData goes inside the layer element. jsonData follows "name":"a" and so must start with a
    // comma. Both empty give a layer with no data, which the NoData row uses.
    return {name,
            kTmxHead + R"(width="2" height="2">)" + kTmxTileset + R"(<layer name="a">)" + tmxData + "</layer></map>",
            kJsonHead + R"("width":2,"height":2,)" + kJsonTileset + R"("layers":[{"type":"tilelayer","name":"a")" +
                jsonData + "}]}",
            expect};
}

// The four gids 1, 2, 3 and 0x80000004 as base64 of 32-bit little-endian
// ids, compressed.
Twins PackedGids(const std::string& name, interop::DataCompression compression)
{
    // Four 32-bit little-endian values. The last has its top byte 0x80, so it is 0x80000004 =
    // 2147483648 + 4 = 2147483652, the last gid expected.
    const std::vector<std::uint8_t> raw{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0x80};
    // The same encoded text goes into both syntaxes, so both must decode it to the same four gids.
    const std::string data = interop::EncodeBase64(interop::Compress(raw, compression));
    // The one name serves as TMX's compression attribute and JSON's compression member.
    const std::string method = interop::CompressionName(compression);
    return TileData(name, R"(<data encoding="base64" compression=")" + method + R"(">)" + data + "</data>",
                    R"(,"encoding":"base64","compression":")" + method + R"(","data":")" + data + "\"",
                    "gids 1 2 3 2147483652\n");
}

// A tileset whose tile 0 has frames frames (the tile ids 1, 2, 3... of 10 ms
// each) and whose tile 3 has an animation of none.
Twins Animation(const std::string& name, int frames, const std::string& expect)
{
    std::string tmxFrames, jsonFrames;
    for (int k = 0; k < frames; ++k) {
        // 1 + k % 3 cycles 1, 2, 3, e.g. k = 3 gives 1 again. That is why four frames expect
        // 1:10,2:10,3:10,1:10.
        const std::string id = std::to_string(1 + k % 3);
        tmxFrames += R"(<frame tileid=")" + id + R"(" duration="10"/>)";
        // The comma goes before every frame but the first.
        jsonFrames += std::string(k > 0 ? "," : "") + R"({"tileid":)" + id + R"(,"duration":10})";
    }
    // Tile 3's animation is empty in both syntaxes, which the expected "tile 3 animation=none"
    // checks.
    return {name,
            kTmxHead + R"(width="1" height="1"><tileset firstgid="1" name="t" tilewidth="16" tileheight="16">)" +
                R"(<image source="tiles.png"/><tile id="0"><animation>)" + tmxFrames +
                R"(</animation></tile><tile id="3"><animation/></tile></tileset></map>)",
            kJsonHead + R"("width":1,"height":1,"tilesets":[{"firstgid":1,"name":"t","tilewidth":16,"tileheight":16,)" +
                R"("image":"tiles.png","tiles":[{"id":0,"animation":[)" + jsonFrames +
                R"(]},{"id":3,"animation":[]}]}]})",
            expect};
}

std::vector<Twins> WholeMapCases()
{
    // AnimationLongest checks only the prefix of its 4096 frames, so exactly 4096 is read and 4097
    // is refused. In InfiniteChunks, the chunks at -2,0 and 0,1, each 2 x 1, span x -2..1 and y
    // 0..1. That gives cells=-2,0+4x2 and a first row of 1 2 0 0 and a second of 0 0 3 4. In
    // Templates, the object's own x=5 is kept with the template's y=7, giving "at 5,7".
    return {
        // Every frame in order; an animation of no frames stands still.
        Animation("AnimationFrames", 4, "  tile 0 animation=1:10,2:10,3:10,1:10\n  tile 3 animation=none\n"),
        Animation("AnimationLongest", 4096, "  tile 0 animation=1:10,2:10,3:10,"),
        Animation("AnimationTooLong", 4097, "!more than 4096 frames in one animation"),
        PackedGids("Base64Zlib", interop::DataCompression::Zlib),
        PackedGids("Base64Gzip", interop::DataCompression::Gzip),
        PackedGids("Base64Zstd", interop::DataCompression::Zstd),
        TileData("UnknownCompression", R"(<data encoding="base64" compression="lzma">AAAA</data>)",
                 R"(,"encoding":"base64","compression":"lzma","data":"AAAA")",
                 "!unknown layer data compression \"lzma\""),
        TileData("UnknownEncoding", R"(<data encoding="hex">01</data>)", R"(,"encoding":"hex","data":"01")",
                 "!unknown layer data encoding \"hex\""),
        TileData("NoData", "", "", "!a tile layer without data"),
        // Tile by tile: XML's <tile> elements, JSON's array.
        TileData("TileElements", R"(<data><tile gid="1"/><tile/><tile gid="3"/><tile gid="4"/></data>)",
                 R"(,"data":[1,0,3,4])", "gids 1 0 3 4\n"),
        TileData("TileElementsTooFew", R"(<data><tile gid="1"/><tile/><tile/></data>)", R"(,"data":[1,0,0])",
                 "!layer data holds 3 tiles, expected 4"),
        TileData("TileGidPast32Bits", R"(<data><tile gid="4294967296"/><tile/><tile/><tile/></data>)",
                 R"(,"data":[4294967296,0,0,0])", "!gid must be a whole number from 0 to 4294967295"),
        {"InfiniteChunks",
         kTmxHead + R"(width="0" height="0" infinite="1">)" + kTmxTileset +
             R"(<layer name="a"><data encoding="csv"><chunk x="-2" y="0" width="2" height="1">1,2</chunk>)" +
             R"(<chunk x="0" y="1" width="2" height="1">3,4</chunk></data></layer>)" + R"(<layer name="empty"/></map>)",
         kJsonHead + R"("width":0,"height":0,"infinite":true,)" + kJsonTileset +
             R"("layers":[{"type":"tilelayer","name":"a","chunks":[{"x":-2,"y":0,"width":2,"height":1,"data":[1,2]},)" +
             R"({"x":0,"y":1,"width":2,"height":1,"data":[3,4]}]},{"type":"tilelayer","name":"empty"}]})",
         "cells=-2,0+4x2 topdown=1 repeat=0,0\n  gids 1 2 0 0 0 0 3 4\n"},
        {"ChunkWithoutWidth",
         kTmxHead + R"(width="0" height="0" infinite="1">)" + kTmxTileset +
             R"(<layer name="a"><data encoding="csv"><chunk x="0" y="0" height="1">1</chunk></data></layer></map>)",
         kJsonHead + R"("width":0,"height":0,"infinite":true,)" + kJsonTileset +
             R"("layers":[{"type":"tilelayer","name":"a","chunks":[{"x":0,"y":0,"height":1,"data":[1]}]}]})",
         "!width must be a whole number from 1 to 1048576"},
        {"GroupInGroup",
         kTmxHead + R"(width="1" height="1">)" +
             R"(<group name="outer" offsetx="2"><group name="inner" visible="0"><objectgroup name="o"/></group></group></map>)",
         kJsonHead + R"("width":1,"height":1,"layers":[{"type":"group","name":"outer","offsetx":2,"layers":[)" +
             R"({"type":"group","name":"inner","visible":false,"layers":[{"type":"objectgroup","name":"o"}]}]}]})",
         "  layer group \"inner\" visible=0 "},
        {"ExternalTileset",
         kTmxHead + R"(width="1" height="1"><tileset firstgid="3" source="t.tsx"/></map>)",
         kJsonHead + R"("width":1,"height":1,"tilesets":[{"firstgid":3,"source":"t.tsj"}]})",
         "tileset firstgid=3 \"ext\" tile=8x8 spacing=1 margin=0 offset=0,0 alignment=unspecified from t\n",
         {{"t.tsx",
           R"(<tileset name="ext" tilewidth="8" tileheight="8" spacing="1"><image source="e.png"/></tileset>)"},
          {"t.tsj", R"({"name":"ext","tilewidth":8,"tileheight":8,"spacing":1,"image":"e.png"})"}}},
        // A template's tile, its own tileset, the object's own position and
        // properties over the template's; a missing template.
        {"Templates",
         kTmxHead + R"(width="1" height="1"><objectgroup name="o">)" +
             R"(<object id="1" template="t.tx" x="5"><properties><property name="b" value="own"/></properties></object>)" +
             R"(<object id="2" template="gone.tx" x="1" y="2"/></objectgroup></map>)",
         kJsonHead + R"("width":1,"height":1,"layers":[{"type":"objectgroup","name":"o","objects":[)" +
             R"({"id":1,"template":"t.tj","x":5,"properties":[{"name":"b","type":"string","value":"own"}]},)" +
             R"({"id":2,"template":"gone.tj","x":1,"y":2}]}]})",
         "  object tile gid=2 tileset=0 template=\"t\" at 5,7 size=8x8 rotation=0 visible=1 id=1 name=\"\" "
         "class=\"\" points=\n"
         "    property a=\"1\" int\n    property b=\"own\"\n"
         "  object template gid=0 tileset=-1 template=\"gone\" at 1,2 ",
         {{"t.tx",
           R"(<template><tileset firstgid="1" name="tt" tilewidth="8" tileheight="8"><image source="e.png"/></tileset>)"
           R"(<object gid="2" x="0" y="7" width="8" height="8"><properties><property name="a" type="int" value="1"/>)"
           R"(<property name="b" value="2"/></properties></object></template>)"},
          {"t.tj",
           R"({"type":"template","tileset":{"firstgid":1,"name":"tt","tilewidth":8,"tileheight":8,"image":"e.png"},)"
           R"("object":{"gid":2,"x":0,"y":7,"width":8,"height":8,"properties":[{"name":"a","type":"int","value":1},)"
           R"({"name":"b","type":"string","value":"2"}]}})"}}},
        // JSON before Tiled 1.2: properties as an object beside their types,
        // a collection's tiles keyed by id.
        {"OldJsonForms",
         kTmxHead + R"(width="1" height="1"><properties><property name="n" type="int" value="3"/></properties>)" +
             R"(<tileset firstgid="1" name="c" tilewidth="8" tileheight="8"><tile id="4"><image source="b.png"/></tile>)" +
             R"(<tile id="2"><image source="a.png"/><animation><frame tileid="4" duration="9"/></animation></tile></tileset></map>)",
         kJsonHead + R"("width":1,"height":1,"properties":{"n":3},"propertytypes":{"n":"int"},)" +
             R"("tilesets":[{"firstgid":1,"name":"c","tilewidth":8,"tileheight":8,"tiles":{)" +
             R"("4":{"image":"b.png"},"2":{"image":"a.png","animation":[{"tileid":4,"duration":9}]}}}]})",
         "  property n=\"3\" int\ntileset firstgid=1 \"c\" tile=8x8 spacing=0 margin=0 offset=0,0 "
         "alignment=unspecified\n"
         "  tile 2 animation=4:9\n    image a.png\n  tile 4 animation=none\n    image b.png\n"},
    };
}

// Only one part is filled: Model when the read succeeds, Error when it throws TiledError.
struct Read {
    std::string Model;
    std::string Error;
};

Read ReadMap(const TempDir& dir, const std::string& name, const std::string& text)
{
    // The name's extension is all that tells the two twins apart.
    const std::string path = dir.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    try {
        return {DescribeTiledMap(interop::ReadTiledMap(path)), {}};
    } catch (const interop::TiledError& error) {
        return {{}, error.what()};
    }
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size check comes first so the subtraction cannot wrap, e.g. "ab" against "abc" is false
    // at once.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Named in failures by its row, not its bytes.
void PrintTo(const Twins& twins, std::ostream* out)
{
    *out << twins.Name;
}

// Empty fixture: each row is read through GetParam.
class TiledTwins : public ::testing::TestWithParam<Twins> {};

TEST_P(TiledTwins, ReadToTheSameModelOrTheSameRefusal)
{
    const Twins& twins = GetParam();
    TempDir dir;
    // The named files are written before either map is read, since both maps may refer to them.
    for (const auto& [name, text] : twins.Files)
        dir.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    // Both maps sit in the same folder, so relative picture paths and file stems print alike for
    // them.
    const Read tmx = ReadMap(dir, "m.tmx", twins.Tmx);
    const Read json = ReadMap(dir, "m.tmj", twins.Json);
    if (twins.Expect.starts_with("!")) {
        // The ": " prefix makes both messages end with the same words after a colon. What comes
        // before it, such as where in each file, may differ.
        const std::string refusal = ": " + twins.Expect.substr(1);
        // When no error came, the model is shown instead, so the failure says what was read.
        EXPECT_TRUE(EndsWith(tmx.Error, refusal)) << "TMX: " << (tmx.Error.empty() ? tmx.Model : tmx.Error);
        EXPECT_TRUE(EndsWith(json.Error, refusal)) << "JSON: " << (json.Error.empty() ? json.Model : json.Error);
        // For a refusal row, the models are not compared.
        return;
    }
    // ASSERT stops here, so models are never compared when a read failed, and the input text is
    // shown.
    ASSERT_EQ(tmx.Error, "") << twins.Tmx;
    ASSERT_EQ(json.Error, "") << twins.Json;
    // The whole descriptions must be equal. The substring check below then stops both agreeing on
    // a wrong value.
    EXPECT_EQ(tmx.Model, json.Model);
    EXPECT_NE(tmx.Model.find(twins.Expect), std::string::npos) << "no \"" << twins.Expect << "\" in\n" << tmx.Model;
}

// Both suites run the same test, and the lambda names each instance by its row's Name.
INSTANTIATE_TEST_SUITE_P(OneField, TiledTwins, ::testing::ValuesIn(FieldCases()),
                         [](const auto& info) { return info.param.Name; });
INSTANTIATE_TEST_SUITE_P(WholeMaps, TiledTwins, ::testing::ValuesIn(WholeMapCases()),
                         [](const auto& info) { return info.param.Name; });

// The syntax of a map or template file: by its name, else by its first character.
TEST(TiledSyntax, ByNameElseByTheFirstCharacter)
{
    TempDir dir;
    const std::string xml = R"(<map width="1" height="1" tilewidth="4" tileheight="4"/>)";
    const std::string json = R"({"type":"map","width":1,"height":1,"tilewidth":4,"tileheight":4})";
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"a.tmx", xml}, {"a.TMJ", json}, {"a.json", json}, {"a.map", "\n  " + xml}, {"b.map", json}}) {
        const Read read = ReadMap(dir, name, text);
        EXPECT_EQ(read.Error, "") << name;
        // Each of the five must read to a 1 x 1 map of 4 x 4 tiles.
        EXPECT_NE(read.Model.find("size=1x1 tile=4x4"), std::string::npos) << name << ":\n" << read.Model;
    }
    // The name decides over the content: JSON text in c.tmx is read as XML and refused.
    EXPECT_NE(ReadMap(dir, "c.tmx", json).Error.find("malformed XML"), std::string::npos);
    // In the same way, XML text in c.json is read as JSON and refused.
    EXPECT_NE(ReadMap(dir, "c.json", xml).Error.find("malformed JSON"), std::string::npos);
}

// What only JSON can say: an animation frame that is no object.
TEST(TiledSyntax, JsonAnimationFramesAreObjects)
{
    TempDir dir;
    // The second frame is the number 2, which has no TMX form, so this case has no twin.
    const Read read = ReadMap(dir, "m.tmj",
                              kJsonHead + R"("width":1,"height":1,"tilesets":[{"firstgid":1,"name":"t",)" +
                                  R"("tilewidth":16,"tileheight":16,"image":"tiles.png",)" +
                                  R"("tiles":[{"id":0,"animation":[{"tileid":1,"duration":5},2]}]}]})");
    // The frame must be refused with this exact ending.
    EXPECT_TRUE(EndsWith(read.Error, ": an animation frame that is not an object")) << read.Error << read.Model;
}

}  // namespace
}  // namespace kzm::test
