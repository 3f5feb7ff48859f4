// kzm import of Tiled worlds: the whole-map render of the import equals
// tmxrasterizer's picture of the world; missing maps are named and left out;
// hostile worlds are refused; a world past one atlas picture keeps every
// tile's pixels on the pictures it spreads over.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interop/TiledImport.h"
#include "interop/TiledWorld.h"
#include "tests/interop/InteropSupport.h"
#include "tests/support/TestFiles.h"

namespace kzm::test {
namespace {

// A finite orthogonal map of columns x rows tiles, its one tileset the
// picture of columns x 2 tiles of tile x tile pixels, and its cells csv.
std::string OrthogonalMap(int columns, int rows, int tile, const std::string& picture, const std::string& csv,
                          const std::string& tileExtra = "")
{
    const std::string size = std::to_string(tile);
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width=")" +
           std::to_string(columns) + R"(" height=")" + std::to_string(rows) + R"(" tilewidth=")" + size +
           R"(" tileheight=")" + size + R"(" infinite="0">
 <tileset firstgid="1" name="t" tilewidth=")" +
           size + R"(" tileheight=")" + size + R"(" columns="4"><image source=")" + picture + R"("/>)" + tileExtra +
           R"(</tileset>
 <layer name="a" width=")" +
           std::to_string(columns) + R"(" height=")" + std::to_string(rows) + R"("><data encoding="csv">)" + csv +
           "</data></layer>\n</map>\n";
}

// A folder with the maps the worlds below place: 16-pixel tiles (big.tmx),
// 8-pixel tiles (small.tmx) and 24-pixel tiles (large.tmx).
class WorldFolder : public ::testing::Test {
protected:
    TempDir Dir;

    void SetUp() override
    {
        Dir.Write("t16.png", TilesetPng(4, 2, 16, 16));
        Dir.Write("t8.png", TilesetPng(4, 2, 8, 8));
        Dir.Write("t24.png", TilesetPng(4, 2, 24, 24));
        WriteText(Dir, "big.tmx", OrthogonalMap(4, 3, 16, "t16.png", "1,2,3,4,5,6,7,8,0,2,0,4"));
        WriteText(Dir, "small.tmx", OrthogonalMap(5, 3, 8, "t8.png", "1,2,3,4,5,6,7,8,1,2,3,0,5,6,7"));
        WriteText(Dir, "large.tmx", OrthogonalMap(2, 2, 24, "t24.png", "8,7,6,5"));
    }

    // The import of the world equals Tiled's picture of it; the import's
    // standard error.
    std::string ExpectMatchesTiled(const std::string& world)
    {
        const ToolRun run = Import(world, Dir.File("out"));
        EXPECT_EQ(run.Status, 0) << run.Err;
        const Picture ours = RenderWhole(Dir.File("out/NewWorld.kzm"));
        const Picture tiled = Rasterize(world);
        const PictureDifference difference = Compare(ours, tiled);
        EXPECT_TRUE(difference.SameSize) << ours.Width << " x " << ours.Height << " against Tiled's " << tiled.Width
                                         << " x " << tiled.Height;
        EXPECT_EQ(difference.Pixels, 0) << "largest difference " << difference.Largest;
        return run.Err;
    }
};

TEST_F(WorldFolder, ListWorldOfMapsAtPositiveAndNegativePositionsWithDifferentTileSizes)
{
    // The small map reaches over the big one, drawn after it as Tiled does.
    ExpectMatchesTiled(WriteText(Dir, "w.world", R"({"maps":[
  {"fileName":"big.tmx","x":0,"y":0,"width":64,"height":48},
  {"fileName":"small.tmx","x":-20,"y":-13},
  {"fileName":"large.tmx","x":70,"y":40},
  {"fileName":"small.tmx","x":50,"y":5}],"type":"world"})"));
}

// Each map's game data goes in under the map's file name, its layers
// numbered as its tiles are and its objects at the map's place in the
// level, whose origin is the world's top-left corner.
TEST_F(WorldFolder, EachMapsGameDataIsNamedAfterItAndLiesAtItsPlace)
{
    std::string objects = OrthogonalMap(4, 3, 16, "t16.png", "1,0,0,0,0,0,0,0,0,0,0,0");
    objects.insert(objects.find("</map>"),
                   R"(<objectgroup name="spots"><object id="4" name="door" x="3" y="4"><point/></object></objectgroup>
)");
    objects.insert(objects.find(" <tileset"), R"( <properties><property name="music" value="town.ogg"/></properties>
)");
    WriteText(Dir, "objects.tmx", objects);
    const interop::ImportResult result = interop::ImportTiledWorld(interop::ReadTiledWorld(WriteText(
        Dir, "w.world",
        R"({"maps":[{"fileName":"big.tmx","x":-16,"y":-8},{"fileName":"objects.tmx","x":64,"y":0}],"type":"world"})")));
    const MapGameData& game = *result.Game;
    EXPECT_EQ(game.Properties, (MapProperties{{"objects.tmx/music", "string", "town.ogg"}}));
    ASSERT_EQ(game.Layers.size(), 3u);
    EXPECT_EQ(game.Layers[0].Name, "big.tmx/a");
    EXPECT_EQ(game.Layers[1].Name, "objects.tmx/a");
    EXPECT_EQ(game.Layers[2].Name, "objects.tmx/spots");
    EXPECT_EQ(game.Layers[2].Layer, 1);
    ASSERT_EQ(game.Layers[2].Objects.size(), 1u);
    EXPECT_EQ(game.Layers[2].Objects[0].X, 64 + 3 + 16);
    EXPECT_EQ(game.Layers[2].Objects[0].Y, 4 + 8);
    ASSERT_EQ(game.Tilesets.size(), 2u);
    EXPECT_EQ(game.Tilesets[1].Name, "objects.tmx/t");
}

TEST_F(WorldFolder, PatternWorldPlacesTheMatchingFilesAtTheirNumbers)
{
    WriteText(Dir, "m_0_0.tmx", OrthogonalMap(4, 3, 16, "t16.png", "1,2,3,4,5,6,7,8,1,2,3,4"));
    WriteText(Dir, "m_1_0.tmx", OrthogonalMap(2, 2, 24, "t24.png", "1,0,3,4"));
    WriteText(Dir, "m_-1_2.tmx", OrthogonalMap(5, 3, 8, "t8.png", "8,7,6,5,4,3,2,1,8,7,6,5,4,3,2"));
    WriteText(Dir, "m_x_1.tmx", OrthogonalMap(2, 2, 24, "t24.png", "5,5,5,5"));  // matches no number
    ExpectMatchesTiled(WriteText(Dir, "p.world", R"J({"patterns":[
  {"regexp":"m_(-?\\d+)_(-?\\d+)\\.tmx","multiplierX":64,"multiplierY":30,"offsetX":-5,"offsetY":7}],
  "type":"world"})J"));
}

TEST_F(WorldFolder, MissingMapIsNamedAndLeftOut)
{
    const std::string err = ExpectMatchesTiled(WriteText(Dir, "w.world", R"({"maps":[
  {"fileName":"big.tmx","x":0,"y":0},{"fileName":"gone.tmx","x":200,"y":200},
  {"fileName":"small.tmx","x":64,"y":0}],"type":"world"})"));
    EXPECT_NE(err.find("gone.tmx left out"), std::string::npos) << err;
}

TEST_F(WorldFolder, WorldOfNoMapOrOnlyMissingMapsFails)
{
    for (const std::string& text :
         {std::string(R"({"maps":[{"fileName":"gone.tmx","x":0,"y":0}],"type":"world"})"),
          std::string(R"({"maps":[],"type":"world"})"),
          std::string(R"J({"patterns":[{"regexp":"nothing_(\\d+)_(\\d+)","multiplierX":1,"multiplierY":1}]})J")}) {
        const ToolRun run = Import(WriteText(Dir, "w.world", text), Dir.File("out"));
        EXPECT_EQ(run.Status, 1) << text;
        EXPECT_NE(run.Err.find("w.world"), std::string::npos) << run.Err;
    }
}

// What a world may not ask for is refused before any map is read; a pattern
// that would take a backtracking engine exponential time over long names
// matches in linear time here.
TEST_F(WorldFolder, HostileWorldsAreRefused)
{
    const std::string longName(200, 'a');
    for (int k = 0; k < 64; ++k)
        WriteText(Dir, longName + std::to_string(k) + ".tmx", "");
    const std::string hostile = R"J({"patterns":[{"regexp":"^(?:a|aa|a*)*(?:a*)*(\\d+)(\\d+)b$"}]})J";
    const interop::TiledWorld slow = interop::ReadTiledWorld(WriteText(Dir, "slow.world", hostile));
    EXPECT_TRUE(slow.Maps.empty());
    EXPECT_THROW(interop::ImportTiledWorld(slow), interop::TiledError);

    std::string manyMaps = R"({"maps":[)";
    for (int k = 0; k <= interop::kMaxWorldMaps; ++k)
        manyMaps += std::string(k ? "," : "") + R"({"fileName":"big.tmx","x":0,"y":0})";
    manyMaps += "]}";
    struct Case {
        std::string Name, World, Says;
    };
    const std::vector<Case> refused = {
        {"LongPattern", R"({"patterns":[{"regexp":")" + std::string(interop::kMaxPatternLength + 1, 'x') + R"("}]})",
         "longer than"},
        {"PatternPastMemory", R"J({"patterns":[{"regexp":"(\\pL{1000})(\\d)"}]})J", "too complex"},
        {"TooManyMaps", manyMaps, "more than"},
        {"TooFar", R"({"maps":[{"fileName":"big.tmx","x":2000000000,"y":0}]})", "further than"},
        {"TooWide",
         R"({"maps":[{"fileName":"big.tmx","x":-200000000,"y":0},{"fileName":"big.tmx","x":200000000,"y":0}]})",
         "spans"},
    };
    for (const Case& c : refused) {
        const std::string world = WriteText(Dir, c.Name + ".world", c.World);
        try {
            static_cast<void>(interop::ImportTiledWorld(interop::ReadTiledWorld(world)));
            ADD_FAILURE() << c.Name << " imported";
        } catch (const interop::TiledError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Says), std::string::npos) << c.Name << ": " << error.what();
        }
    }
}

// The frame's pixels on its atlas picture.
std::vector<std::uint8_t> FramePixels(const interop::ImportResult& result, std::int32_t tileset, std::int32_t frame)
{
    const interop::AtlasPicture& atlas = result.Atlases.at(static_cast<std::size_t>(tileset));
    const int width = result.Tiles.FrameWidth, height = result.Tiles.FrameHeight;
    const int columns = atlas.Width / width;
    const int left = frame % columns * width, top = frame / columns * height;
    std::vector<std::uint8_t> pixels;
    for (int y = top; y < top + height; ++y) {
        const auto row = atlas.Rgba.begin() + (static_cast<std::ptrdiff_t>(y) * atlas.Width + left) * 4;
        pixels.insert(pixels.end(), row, row + static_cast<std::ptrdiff_t>(width) * 4);
    }
    return pixels;
}

std::vector<TRKTile> TilesOf(const interop::ImportResult& result)
{
    std::vector<TRKTile> tiles;
    result.Tiles.ForEach([&tiles](const TRKTile& tile) { tiles.push_back(tile); });
    return tiles;
}

// With pictures bounded small the world's frames spread over several
// tilesets, an animation's frames on its still's, and every tile and
// animation frame shows the pixels the one-picture import shows there.
TEST_F(WorldFolder, FramesPastOnePictureGoOnMoreTilesets)
{
    WriteText(Dir, "anim.tmx",
              OrthogonalMap(4, 2, 16, "t16.png", "8,7,6,5,4,3,2,1",
                            R"(<tile id="2"><animation><frame tileid="0" duration="100"/>)"
                            R"(<frame tileid="6" duration="50"/></animation></tile>)"));
    const interop::TiledWorld world = interop::ReadTiledWorld(WriteText(Dir, "w.world", R"({"maps":[
  {"fileName":"big.tmx","x":0,"y":0},{"fileName":"anim.tmx","x":64,"y":0}]})"));
    const interop::ImportResult whole = interop::ImportTiledWorld(world);
    interop::ImportOptions small;
    small.AtlasPixels = 4 * 16 * 16;  // four frames a picture
    const interop::ImportResult spread = interop::ImportTiledWorld(world, small);
    ASSERT_EQ(whole.Atlases.size(), 1u);
    ASSERT_GE(spread.Atlases.size(), 3u);
    EXPECT_EQ(spread.Level->GetTilesets()->Entries().size(), spread.Atlases.size());
    for (const interop::AtlasPicture& atlas : spread.Atlases)
        EXPECT_LE(std::int64_t{atlas.Width} * atlas.Height, small.AtlasPixels);

    const std::vector<TRKTile> one = TilesOf(whole), many = TilesOf(spread);
    ASSERT_EQ(one.size(), many.size());
    for (std::size_t k = 0; k < one.size(); ++k) {
        EXPECT_EQ(one[k].X, many[k].X);
        EXPECT_EQ(one[k].Y, many[k].Y);
        EXPECT_EQ(FramePixels(whole, one[k].TilesetId, one[k].Frame),
                  FramePixels(spread, many[k].TilesetId, many[k].Frame))
            << "tile " << k;
    }
    const auto& wholeAnimations = whole.Animations->All();
    const auto& spreadAnimations = spread.Animations->All();
    ASSERT_EQ(wholeAnimations.size(), 1u);
    ASSERT_EQ(spreadAnimations.size(), 1u);
    const TileAnimation& a = wholeAnimations.front();
    const TileAnimation& b = spreadAnimations.front();
    EXPECT_EQ(FramePixels(whole, a.TilesetId, a.Frame), FramePixels(spread, b.TilesetId, b.Frame));
    ASSERT_EQ(a.Frames.size(), b.Frames.size());
    for (std::size_t k = 0; k < a.Frames.size(); ++k) {
        EXPECT_EQ(a.Frames[k].DurationMs, b.Frames[k].DurationMs);
        EXPECT_EQ(FramePixels(whole, a.TilesetId, a.Frames[k].Frame),
                  FramePixels(spread, b.TilesetId, b.Frames[k].Frame))
            << "frame " << k;
    }
}

}  // namespace
}  // namespace kzm::test
