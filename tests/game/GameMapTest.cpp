// The game kit's load: every bad file fails with one sentence that names it
// and says why, good maps of every kind load whole, and the engine's lines go
// to the game's log callback, never to standard output.
#include "game/GameMap.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/Print.h"
#include "game/GameLog.h"
#include "image/Image.h"
#include "mapdata/KzmAdditions.h"
#include "mapdata/KzmRecordLayout.h"
#include "mapdata/KzmWriter.h"
#include "mapdata/TRKTileset.h"
#include "sample/SampleFiles.h"
#include "sample/SampleWorld.h"
#include "tests/support/MapFixtures.h"
#include "tests/support/PictureWriter.h"
#include "tests/support/TestFiles.h"

namespace kzm {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture of width x height in one colour that is not black (black masks).
std::vector<std::uint8_t> Rgba(int width, int height)
{
    std::vector<std::uint8_t> rgba;
    // Four bytes per pixel: 64 x 32 gives 2048 pixels, 8192 bytes.
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), {200, 120, 40, 255});
    return rgba;
}

Bytes Png(int width, int height)
{
    // Every pixel has the same colour, so any frame cut from it looks like any other and only the
    // picture's size matters to a test.
    return EncodePng(width, height, Rgba(width, height), false);
}

// A 2 x 2 grid of 32-pixel cells with one tileset (Id 0, no picture named),
// a tile on each cell.
Ref<TRKLevel> SmallLevel()
{
    Ref<TRKLevel> level = test::GridLevel(2, 2, 1);
    // Places one tile per cell with the last argument alternating: i = 0 at (0, 0) with 0, 1 at
    // (32, 0) with 1, 2 at (0, 32) with 0, 3 at (32, 32) with 1.
    for (int i = 0; i < 4; ++i)
        level->AddTile(test::MakeTile(i % 2 * 32, i / 2 * 32, i % 2));
    return level;
}

Ref<TRKTileset> AddTileset(TRKLevel& level, std::int32_t id, const char16_t* imagePath)
{
    // Frames are always 32 x 32. The level takes a second tileset of the same Id, which is how a
    // test builds a shadowed one.
    auto tileset = std::make_shared<TRKTileset>();
    tileset->Id = id;
    tileset->ImagePath = imagePath;
    tileset->FrameWidth = tileset->FrameHeight = 32;
    level.AddTileset(tileset);
    return tileset;
}

// The map's folder, holding the sample world (NewWorld.kzm and
// resource0.png) unless a test writes its own files.
class GameMapLoadTest : public ::testing::Test {
protected:
    test::TempDir Dir;
    // Lives as long as the fixture, so every line printed during a test lands here and a test can
    // check that the kit printed nothing.
    PrintLineCapture Stdout;  // what would reach standard output

    std::string Write(const std::string& name, const Bytes& bytes) const { return Dir.Write(name, bytes); }
    std::string WriteMap(const TRKLevel& level, const KzmExtras& extras = {}) const
    {
        // Every map is written as map.kzm, so a second WriteMap in one test replaces the first.
        return Write("map.kzm", EncodeKzm(level, extras));
    }
    std::string WriteSample() const
    {
        // Both of WriteSampleFiles's streams go to one buffer that nobody reads.
        std::ostringstream quiet;
        EXPECT_TRUE(tool::WriteSampleFiles(Dir.Path(), quiet, quiet, ""));
        return Dir.File("NewWorld.kzm");
    }
};

TEST_F(GameMapLoadTest, TheSampleWorldLoadsWithItsPictureAndSaysNothing)
{
    const std::string path = WriteSample();
    const GameMapLoad load = LoadGameMap(path);
    ASSERT_TRUE(load) << load.Error;
    EXPECT_EQ(load.Error, "");
    TRKLevel& level = *load.Map->Level;
    EXPECT_EQ(level.TileCount(), tool::BuildSampleWorld()->TileCount());
    EXPECT_EQ(level.Dimensions->Columns, tool::kSampleColumns);
    // The sample's only tileset has Id 0 and 64 frames. Its ImagePath comes back as the full path
    // of the picture found in the map's folder.
    const Ref<TRKTileset> tileset = FindTileset(*level.Tilesets, 0);
    ASSERT_TRUE(tileset && tileset->Image);
    EXPECT_EQ(tileset->FrameCount, 64);
    EXPECT_EQ(ToUtf8(tileset->ImagePath), Dir.File("resource0.png"));
    // A map without animations carries a null Animations, not an empty set.
    EXPECT_EQ(load.Map->Animations, nullptr);
    EXPECT_EQ(Stdout.Raw(), "");
}

TEST_F(GameMapLoadTest, AMapsAnimationsAndGameDataComeWithIt)
{
    KzmAdditions additions;
    // FrameAt(150) falls in the second pair's span, after its first 100 and within the next 250,
    // which shows frame 0.
    additions.Animations->Add({0, 1, {{1, 100}, {0, 250}}});
    MapObject wall;
    wall.Name = "north wall";
    wall.Class = "collision";
    wall.Width = 64;
    wall.Height = 8;
    wall.Properties = {{"solid", "bool", "true"}};
    additions.Game->Properties = {{"music", "file", "town.ogg"}};
    additions.Game->Layers = {{0, "Ground", MapLayerKind::Tiles, true, {}, {}},
                              {1, "Collisions", MapLayerKind::Objects, false, {}, {wall}}};
    Write("resource0.png", Png(64, 32));
    // The encoded additions go in the extras' second member and are appended to the map's bytes.
    const GameMapLoad load = LoadGameMap(WriteMap(*SmallLevel(), {{}, EncodeKzmAdditions(additions)}));
    ASSERT_TRUE(load) << load.Error;
    ASSERT_TRUE(load.Map->Animations);
    const TileAnimation* animation = load.Map->Animations->Find(0, 1);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->FrameAt(150), 0);
    EXPECT_EQ(load.Map->Level->TileCount(), 4);
    // The game data must come back equal, field for field, to what was written: properties, layers
    // and the wall object.
    EXPECT_EQ(load.Map->Data, *additions.Game);
    ASSERT_TRUE(load.Map->Layer("Collisions"));
    EXPECT_EQ(load.Map->Layer("Collisions")->Objects.front().Name, "north wall");
    EXPECT_EQ(load.Map->Layer("Above"), nullptr);
    // The tile look-ups come with it: SmallLevel puts one tile on each cell.
    ASSERT_TRUE(load.Map->Tiles);
    EXPECT_EQ(load.Map->Tiles->At(0, 1, 1).size(), 1u);
    // Two columns and two rows of 32 pixels make a grid 64 wide and 64 tall.
    EXPECT_EQ(load.Map->Tiles->Grid(), (MapBox{0, 0, 64, 64}));
}

// Each tileset that draws gets its picture: by its own name, by the numbered
// name an import writes, in another format; a tileset shadowed by an earlier
// one of its Id needs none.
TEST_F(GameMapLoadTest, SeveralTilesetsGetTheirOwnPictures)
{
    Ref<TRKLevel> level = SmallLevel();
    // Id 1 names no picture and must find resource1.png. Id 2 gives a Windows path in upper case
    // and must find forest.jpg beside the map. The second Id 1, whose shadowed.png is never
    // written, must not cause a failure.
    AddTileset(*level, 1, u"");
    AddTileset(*level, 2, u"C:\\art\\Forest.JPG");
    AddTileset(*level, 1, u"shadowed.png");
    Write("resource0.png", Png(64, 32));
    Write("resource1.png", Png(32, 96));
    Write("forest.jpg", test::WriteJpeg(96, 64, Rgba(96, 64), 90));
    const GameMapLoad load = LoadGameMap(WriteMap(*level));
    ASSERT_TRUE(load) << load.Error;
    // Frames are the picture's size divided by 32 x 32: 64 x 32 gives 2, 32 x 96 gives 3, 96 x 64
    // gives 3 x 2 = 6.
    const std::pair<std::int32_t, std::int32_t> frames[] = {{0, 2}, {1, 3}, {2, 6}};
    for (const auto& [id, count] : frames) {
        const Ref<TRKTileset> tileset = FindTileset(*load.Map->Level->Tilesets, id);
        ASSERT_TRUE(tileset->Image) << id;
        EXPECT_EQ(tileset->FrameCount, count) << id;
        EXPECT_EQ(tileset->Image->FrameCount, count) << id;
    }
    const Image& jpeg = *FindTileset(*load.Map->Level->Tilesets, 2)->Image;
    // The first byte is red, written as 200. The tolerance of 8 allows for JPEG's loss.
    EXPECT_NEAR(jpeg.Pixels[0], 200, 8);  // decoded, not left grey
    // The last entry is the shadowed Id 1, and it is left without a picture.
    EXPECT_EQ(As<TRKTileset>(load.Map->Level->Tilesets->Entries().back())->Image, nullptr);
}

// Every format the import reads is a tileset picture too.
TEST_F(GameMapLoadTest, EveryReadableFormatIsAPicture)
{
    const std::pair<const char*, std::function<Bytes(int, int)>> formats[] = {
        {"png", Png},
        {"jpg", [](int w, int h) { return test::WriteJpeg(w, h, Rgba(w, h), 90); }},
        {"gif", [](int w, int h) { return test::WriteGif(w, h, Rgba(w, h)); }},
        {"bmp", [](int w, int h) { return test::WriteBmp(w, h, Rgba(w, h)); }},
        {"webp", [](int w, int h) { return test::WriteWebp(w, h, Rgba(w, h), true); }},
    };
    for (const auto& [extension, write] : formats) {
        // Each format gets a folder of its own, so a picture left by one format cannot be found
        // for another.
        test::TempDir folder;
        Ref<TRKLevel> level = SmallLevel();
        // A bare file name, looked for beside the map.
        FindTileset(*level->Tilesets, 0)->ImagePath = FromUtf8(std::string("tiles.") + extension);
        folder.Write(std::string("tiles.") + extension, write(64, 64));
        const std::string map = folder.Write("map.kzm", EncodeKzm(*level));
        const GameMapLoad load = LoadGameMap(map);
        ASSERT_TRUE(load) << extension << ": " << load.Error;
        // 64 x 64 cut in 32 x 32 frames gives 4.
        EXPECT_EQ(FindTileset(*load.Map->Level->Tilesets, 0)->FrameCount, 4) << extension;
    }
}

// Writes a map's files into the folder; the path given as the map.
using Maker = std::function<std::string(const test::TempDir& dir)>;

struct BadMap {
    std::string Name;
    Maker Make;
    // The expected reason is matched anywhere after the prefix, so it need not be the whole
    // message.
    std::string Reason;  // what the sentence says after "cannot read PATH: " ({dir} is the folder)
};

Maker MapOf(const std::function<void(TRKLevel&)>& change)
{
    // The change is copied into the maker, which runs after MapOf has returned and the caller's
    // lambda may be gone.
    return [change](const test::TempDir& dir) {
        Ref<TRKLevel> level = SmallLevel();
        change(*level);
        // A good picture is always written, so the failure comes from the change and not from a
        // missing picture.
        dir.Write("resource0.png", Png(64, 32));
        return dir.Write("map.kzm", EncodeKzm(*level));
    };
}

Maker BytesOf(const Bytes& bytes)
{
    return [bytes](const test::TempDir& dir) { return dir.Write("map.kzm", bytes); };
}

Maker PictureOf(const Bytes& picture)
{
    return [picture](const test::TempDir& dir) {
        // Only the picture is bad; the map is the good SmallLevel, so the failure is the
        // picture's.
        dir.Write("resource0.png", picture);
        return dir.Write("map.kzm", EncodeKzm(*SmallLevel()));
    };
}

Bytes RandomBytes()
{
    // The seed is fixed, so the bytes and the reason they give are the same on every run.
    std::mt19937 random(28);
    Bytes bytes(300);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    bytes[0] = 'Q';  // begins no header and no picture
    return bytes;
}

Bytes WithTrailing(Bytes trailing)
{
    // A whole good map comes first, so the trailing bytes are read only after a valid first
    // section.
    Bytes bytes = EncodeKzm(*SmallLevel());
    bytes.insert(bytes.end(), trailing.begin(), trailing.end());
    return bytes;
}

std::string AdditionsMagic()
{
    // Its length comes from sizeof the array, so the string holds exactly the magic bytes with no
    // terminator.
    return {reinterpret_cast<const char*>(kKzmAdditionsMagic), sizeof kKzmAdditionsMagic};
}

const std::vector<BadMap>& BadMaps()
{
    // Built once on the first call and shared by every test that asks, so the sample world is
    // encoded only once.
    static const std::vector<BadMap> maps = [] {
        TRKMapDimensions d;
        // Shared by all the cut cases below.
        const Bytes sample = EncodeKzm(*tool::BuildSampleWorld());
        const Bytes png = Png(64, 32);
        std::vector<BadMap> list = {
            {"Empty", BytesOf({}), "an empty file, not a KZM map"},
            {"RandomBytes", BytesOf(RandomBytes()), "no KZM header at its start: not a KZM map"},
            {"APngAsTheMap", BytesOf(Png(8, 8)), "a PNG picture, not a KZM map"},
            {"WrongVersion", BytesOf(KzmByteWriter().Header(u"1.0.1").Dimensions(d).Int32(0).Int32(0).Bytes),
             "a section of version \"1.0.1\", where \"1.0.0\" is read"},
            {"ALaterSectionOfAnotherVersion", BytesOf(WithTrailing(KzmByteWriter().Header(u"2.0.0").Bytes)),
             "a section of version \"2.0.0\", where \"1.0.0\" is read"},
            {"ForgedLayerCount", MapOf([](TRKLevel& l) { l.Dimensions->LayerCount = 2147483647; }),
             "its layer count is 2147483647, beyond the bound of 1024"},
            {"NegativeColumns", MapOf([](TRKLevel& l) { l.Dimensions->Columns = -2; }),
             "its column count is -2, below 0"},
            {"TallTiles", MapOf([](TRKLevel& l) { l.Dimensions->TileHeight = 4097; }),
             "its tile height is 4097, beyond the bound of 4096"},
            {"AGridWhosePixelWidthWraps", MapOf([](TRKLevel& l) {
                 // 1048576 columns of 4096 pixels give 2^32 = 4294967296, which is 0 in a 32-bit
                 // int. The reason must name the true width, not the wrapped one.
                 l.Dimensions->Columns = 1 << 20;
                 l.Dimensions->TileWidth = 4096;
             }),
             "its grid is 4294967296 pixels wide (1048576 columns of 4096), beyond the bound of 2147483647"},
            {"ForgedTileCount", BytesOf(KzmByteWriter().Header().Dimensions(d).Int32(0).Int32(2147483647).Bytes),
             "the map announces more than its data holds and a read may create"},
            {"AFolder", [](const test::TempDir& dir) { return dir.Path(); }, "a folder, not a map file"},
            {"AMissingFile", [](const test::TempDir& dir) { return dir.File("gone.kzm"); }, "no such file"},
            {"AMissingPicture", MapOf([](TRKLevel& l) { AddTileset(l, 1, u"maps/walls.png"); }),
             "no picture for tileset 1 (walls.png or resource1.png) beside it"},
            {"ACutPicture", PictureOf(Bytes(png.begin(), png.end() - 20)),
             "tileset 0's picture {dir}/resource0.png: a damaged PNG file"},
            {"APictureNothingReads", PictureOf({'I', 'I', '*', 0, 8, 0, 0, 0, 0, 0}),
             "tileset 0's picture {dir}/resource0.png: a TIFF picture, a format no decoder here reads"},
            {"APictureSmallerThanAFrame", PictureOf(Png(16, 40)),
             "tileset 0's picture {dir}/resource0.png (16 x 40 pixels) holds no whole frame of 32 x 32"},
            {"NoFrameSize", MapOf([](TRKLevel& l) { FindTileset(*l.Tilesets, 0)->FrameWidth = 0; }),
             "tileset 0 has frames of 0 x 32 pixels, which cut no picture"},
            {"RefusedAdditions", BytesOf(WithTrailing(KzmByteWriter().Raw(AdditionsMagic()).Int32(99).Bytes)),
             "the map's additions are refused: of version 99"},
        };
        // The sample world cut in its version, its name, its dimensions, its
        // tileset table, between tiles and within the last one.
        const std::size_t tileStart = sample.size() - tool::BuildSampleWorld()->TileCount() * kKzmTileBytes;
        // Tiles are the last records, so tileStart is the file's size less every tile's bytes.
        // tileStart + 1000 tiles falls on a tile boundary inside the tile records as long as the
        // sample has more than a thousand tiles.
        for (const std::size_t at : {std::size_t{6}, std::size_t{14}, std::size_t{40}, tileStart - 10,
                                     tileStart + 1000 * kKzmTileBytes, sample.size() - 1})
            list.push_back(
                {"TheSampleWorldCutAt" + std::to_string(at),
                 BytesOf(Bytes(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(at))),
                 "the file ends after " + std::to_string(at) + " bytes, before the records it announces do"});
        return list;
    }();
    return maps;
}

TEST_F(GameMapLoadTest, EachBadMapFailsNamingTheFileAndTheReason)
{
    for (const BadMap& bad : BadMaps()) {
        const std::string& name = bad.Name;
        // The folder is emptied for every row, so a file left by one row cannot satisfy or spoil
        // the next.
        std::filesystem::remove_all(Dir.Path());
        std::filesystem::create_directories(Dir.Path());
        const std::string path = bad.Make(Dir);
        const GameMapLoad load = LoadGameMap(path);
        EXPECT_FALSE(load) << name;
        EXPECT_FALSE(load.Map) << name;
        std::string reason = bad.Reason;
        // Only the first {dir} is replaced; each reason holds at most one.
        if (const auto at = reason.find("{dir}"); at != std::string::npos)
            reason.replace(at, 5, Dir.Path());
        const std::string prefix = "cannot read " + path + ": ";
        // The message must start with the exact path given, then the reason.
        EXPECT_EQ(load.Error.substr(0, prefix.size()), prefix) << name << ": " << load.Error;
        EXPECT_NE(load.Error.find(reason, prefix.size()), std::string::npos) << name << ": " << load.Error;
        // One sentence: a line end anywhere fails the row.
        EXPECT_EQ(load.Error.find('\n'), std::string::npos) << name;
    }
    EXPECT_EQ(Stdout.Raw(), "");  // no callback: the kit is quiet
}

// The game's callback has the engine's lines with their levels while the kit
// loads; standard output has nothing.
TEST_F(GameMapLoadTest, TheEnginesLinesGoToTheLogCallback)
{
    std::vector<std::pair<LineLevel, std::string>> lines;
    // The previous callback is kept and put back before PrintLine below, so that line goes to
    // standard output and later tests see the callback as it was.
    const LogCallback before =
        SetLogCallback([&](LineLevel level, std::string_view text) { lines.emplace_back(level, text); });
    const bool loaded = static_cast<bool>(LoadGameMap(WriteSample()));
    // "KZM" followed by a length of -2 makes the first string unreadable.
    const GameMapLoad failed = LoadGameMap(Write("bad.kzm", KzmByteWriter().Raw("KZM").Int32(-2).Bytes));
    SetLogCallback(before);
    PrintLine(u"the test bed's line");

    EXPECT_TRUE(loaded);
    EXPECT_NE(failed.Error.find("a string of negative length"), std::string::npos) << failed.Error;
    using Lines = std::vector<std::pair<LineLevel, std::string>>;
    // Exactly these two lines with their levels; any other line the loads printed would make the
    // test fail.
    EXPECT_EQ(lines, (Lines{{LineLevel::Info, "Initialized KZM header"}, {LineLevel::Error, "It errored"}}));
    EXPECT_EQ(Stdout.Raw(), "the test bed's line\r\n");
}

}  // namespace
}  // namespace kzm
