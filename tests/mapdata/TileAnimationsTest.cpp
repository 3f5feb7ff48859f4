// Tile animations: which frame shows when, and the additions that carry them
// in a .kzm file, hostile ones included.
#include "mapdata/TileAnimations.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/Print.h"
#include "fuzz/ReaderAgreement.h"
#include "mapdata/KzmAdditions.h"
#include "mapdata/KzmWriter.h"
#include "tests/support/TestFiles.h"

namespace kzm {
namespace {

TileAnimation Animation(std::vector<AnimationFrame> frames, std::int32_t tilesetId = 0, std::int32_t still = 5)
{
    return {tilesetId, still, std::move(frames)};
}

// Frames 10 (100 ms), 11 (50 ms), 12 (250 ms): one loop is 400 ms. A frame is
// shown up to and including the end of its time, as Tiled shows it.
TEST(TileAnimation, EachMomentShowsItsFrame)
{
    const TileAnimation animation = Animation({{10, 100}, {11, 50}, {12, 250}});
    const std::pair<std::int64_t, std::int32_t> moments[] = {
        {0, 10},
        {1, 10},
        {100, 10},
        {101, 11},
        {150, 11},
        {151, 12},
        {400, 12},
        {401, 10},
        {500, 10},
        {501, 11},
        {-5, 10},
        {4'000'000'000'000, 12},
        {4'000'000'000'001, 10},
    };
    for (const auto& [ms, frame] : moments)
        EXPECT_EQ(animation.FrameAt(ms), frame) << ms << " ms";
    EXPECT_EQ(animation.LoopMs(), 400);
}

// The next turn begins the millisecond after a frame's time ends, loop
// after loop; a frame of no duration ends the changes.
TEST(TileAnimation, TheNextChangeIsTheMomentAfterTheFrameShownEnds)
{
    const TileAnimation looping = Animation({{10, 100}, {11, 50}, {12, 250}});
    const TileAnimation stopping = Animation({{1, 30}, {2, 0}, {3, 30}});
    const struct {
        const TileAnimation& Of;
        std::int64_t Ms, Next;
    } cases[] = {
        {looping, -5, 101},  {looping, 0, 101},   {looping, 100, 101}, {looping, 101, 151},
        {looping, 400, 401}, {looping, 401, 501}, {looping, 799, 801}, {looping, 4'000'000'000'000, 4'000'000'000'001},
        {stopping, 0, 31},   {stopping, 30, 31},  {stopping, 31, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Of.NextChangeAfter(c.Ms), c.Next) << c.Ms << " ms";
        if (c.Next > 0) {
            EXPECT_NE(c.Of.FrameAt(c.Next), c.Of.FrameAt(c.Next - 1)) << c.Ms << " ms";
        }
    }
    TileAnimations table;
    table.Add(looping);
    table.Add(Animation({{1, 30}, {2, 0}}, 1));
    EXPECT_EQ(table.NextChangeAfter(0), 31);
    EXPECT_EQ(table.NextChangeAfter(31), 101);
    EXPECT_EQ(TileAnimations{}.NextChangeAfter(0), -1);
}

TEST(TileAnimation, AFrameOfNoDurationStopsTheAnimationThere)
{
    const TileAnimation animation = Animation({{1, 30}, {2, 0}, {3, 30}});
    EXPECT_EQ(animation.FrameAt(30), 1);
    EXPECT_EQ(animation.FrameAt(31), 2);
    EXPECT_EQ(animation.FrameAt(1'000'000), 2);
    EXPECT_EQ(animation.LoopMs(), 0);
    EXPECT_EQ(Animation({{7, 0}, {8, 10}}).FrameAt(500), 7);
}

TEST(TileAnimations, AreFoundByTilesetAndStillFrame)
{
    TileAnimations table;
    table.Add(Animation({{1, 10}}, 0, 5));
    table.Add(Animation({{2, 10}}, 1, 5));
    table.Add(Animation({{3, 10}}, 0, 5));  // replaces the first
    ASSERT_NE(table.Find(0, 5), nullptr);
    EXPECT_EQ(table.Find(0, 5)->Frames[0].Frame, 3);
    EXPECT_EQ(table.Find(1, 5)->Frames[0].Frame, 2);
    EXPECT_EQ(table.Find(0, 6), nullptr);
    EXPECT_EQ(table.All().size(), 2u);
}

KzmAdditions Additions()
{
    KzmAdditions additions;
    additions.Animations->Add(Animation({{10, 100}, {11, 0}}, 0, 3));
    additions.Animations->Add(Animation({{-1, 7}}, -4, 2'000'000'000));
    return additions;
}

TEST(KzmAdditions, RoundTripAndStayInvisibleToTheMapReader)
{
    const std::vector<std::uint8_t> bytes = EncodeKzmAdditions(Additions());
    // The reader ends a read at a header that does not begin with "KZM".
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_NE(std::memcmp(bytes.data(), "KZM", 3), 0);
    const auto read = DecodeKzmAdditions(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Failure, "");
    const auto& all = read->Additions.Animations->All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].TilesetId, -4);
    EXPECT_EQ(all[1].Frame, 2'000'000'000);
    EXPECT_EQ(all[0].Frames[1].DurationMs, 0);
    EXPECT_TRUE(EncodeKzmAdditions({}).empty());
    // What a writer measures against the reader's bound.
    EXPECT_EQ(EncodedKzmAdditionsSize(Additions()), static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(EncodedKzmAdditionsSize({}), 0);
}

std::vector<std::uint8_t> Int32s(std::vector<std::int32_t> values)
{
    std::vector<std::uint8_t> bytes;
    for (std::int32_t value : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> shift));
    return bytes;
}

std::vector<std::uint8_t> Block(std::vector<std::uint8_t> body)
{
    std::vector<std::uint8_t> bytes(std::begin(kKzmAdditionsMagic), std::end(kKzmAdditionsMagic));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::vector<std::uint8_t> Chunk(const char* tag, std::vector<std::uint8_t> payload)
{
    std::vector<std::uint8_t> bytes(tag, tag + 4);
    const auto length = Int32s({static_cast<std::int32_t>(payload.size())});
    bytes.insert(bytes.end(), length.begin(), length.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

std::vector<std::uint8_t> Join(std::vector<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

TEST(KzmAdditions, HostileBlocksAreRefusedWithTheReason)
{
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Reason;  // a fragment of the failure; empty: read
    };
    const Case cases[] = {
        {"EndsInTheVersion", Block({1, 0}), "the version"},
        {"NewerVersion", Block(Int32s({2})), "version 2"},
        {"ChunkLongerThanTheBlock", Block(Join({Int32s({1}), {'A', 'N', 'I', 'M'}, Int32s({1000})})), "chunk length"},
        {"NegativeChunkLength", Block(Join({Int32s({1}), {'A', 'N', 'I', 'M'}, Int32s({-1})})), "chunk length"},
        {"BillionsOfAnimations", Block(Join({Int32s({1}), Chunk("ANIM", Int32s({2'000'000'000}))})), "animation count"},
        {"FramesPastTheChunk", Block(Join({Int32s({1}), Chunk("ANIM", Int32s({1, 0, 0, 3, 1, 10}))})), "frame count"},
        {"TooManyFrames", Block(Join({Int32s({1}), Chunk("ANIM", Int32s({1, 0, 0, 5000, 0}))})), "frame count"},
        {"NoFrames", Block(Join({Int32s({1}), Chunk("ANIM", Int32s({1, 0, 0, 0, 0}))})), "no frames"},
        {"NegativeDuration", Block(Join({Int32s({1}), Chunk("ANIM", Int32s({1, 0, 0, 1, 4, -1}))})), "duration"},
        {"StrayBytes", Block(Join({Int32s({1}), Chunk("ANIM", Join({Int32s({0}), {9}}))})), "stray"},
        {"UnknownChunksAreSkipped", Block(Join({Int32s({1}), Chunk("NEXT", {1, 2, 3}), Chunk("ANIM", Int32s({0}))})),
         ""},
    };
    for (const Case& c : cases) {
        const auto read = DecodeKzmAdditions(c.Bytes);
        ASSERT_TRUE(read) << c.Name;
        if (*c.Reason == '\0') {
            EXPECT_EQ(read->Failure, "") << c.Name;
            continue;
        }
        EXPECT_NE(read->Failure.find(c.Reason), std::string::npos) << c.Name << ": " << read->Failure;
        EXPECT_TRUE(read->Additions.Empty()) << c.Name;
    }
}

TEST(KzmAdditions, BytesWithoutTheMagicAreNoAdditions)
{
    EXPECT_FALSE(DecodeKzmAdditions({}));
    const std::vector<std::uint8_t> trailing = {'K', 'Z', 'X', 1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(DecodeKzmAdditions(trailing));
}

}  // namespace
}  // namespace kzm

namespace kzm {
namespace {

Ref<TRKLevel> SmallLevel()
{
    auto level = std::make_shared<TRKLevel>();
    level->Dimensions->Name = u"Moving";
    level->Dimensions->Columns = level->Dimensions->Rows = 2;
    level->Dimensions->TileWidth = level->Dimensions->TileHeight = 32;
    auto tileset = std::make_shared<TRKTileset>();
    tileset->ImagePath = u"resource0.png";
    tileset->FrameWidth = tileset->FrameHeight = 32;
    level->AddTileset(tileset);
    for (int i = 0; i < 3; ++i) {
        auto tile = std::make_shared<TRKTile>();
        tile->X = 32 * i, tile->Frame = 5, tile->Layer = 0, tile->ScaleX = tile->ScaleY = 1;
        level->AddTile(tile);
    }
    return level;
}

// A map with additions reads exactly as the same map without them, through
// the map reader and the parser alike; the additions are found where the
// sections end.
TEST(KzmAdditionsInAFile, AreInvisibleToTheReaderAndFoundWhereTheSectionsEnd)
{
    test::TempDir dir;
    const std::string path = dir.File("map.kzm");
    KzmExtras twoSections;
    twoSections.Sections.push_back(SmallLevel()->Tiles);
    const std::vector<std::uint8_t> additions = EncodeKzmAdditions(Additions());
    for (const KzmExtras& extras : {KzmExtras{}, twoSections}) {
        const std::vector<std::uint8_t> plain = EncodeKzm(*SmallLevel(), extras);
        ASSERT_TRUE(WriteBytesFile(path, plain));
        const std::string without = fuzz::ReadAsText(path);
        KzmLevelHeader header;
        EXPECT_EQ(ParseKzm(FromUtf8(path), header).SectionsEnd, static_cast<std::int64_t>(plain.size()));
        EXPECT_FALSE(ReadKzmAdditions(FromUtf8(path), static_cast<std::int64_t>(plain.size())));
        EXPECT_FALSE(ReadKzmAdditions(FromUtf8(path)));

        KzmExtras withAdditions = extras;
        withAdditions.Trailing = additions;
        ASSERT_TRUE(WriteBytesFile(path, EncodeKzm(*SmallLevel(), withAdditions)));
        EXPECT_EQ(fuzz::ReadAsText(path), without);
        const KzmOutcome outcome = ParseKzm(FromUtf8(path), header);
        EXPECT_EQ(outcome.SectionsEnd, static_cast<std::int64_t>(plain.size()));
        const auto read = ReadKzmAdditions(FromUtf8(path), outcome.SectionsEnd);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Failure, "");
        EXPECT_EQ(read->Additions.Animations->All().size(), 2u);
        // Found from the path alone, quietly, for a map read whole.
        const PrintLineCapture lines;
        const auto found = ReadKzmAdditions(FromUtf8(path));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Additions.Animations->All().size(), 2u);
        EXPECT_TRUE(lines.Lines().empty());
    }
}

TEST(KzmAdditionsInAFile, TheFileWriterWritesThemAfterTheLastTile)
{
    test::TempDir dir;
    const std::string path = dir.File("written.kzm");
    const Ref<TRKLevel> level = SmallLevel();
    KzmFileWriter writer(path, *level, 3);
    for (const Ref<Object>& tile : level->Tiles->Entries())
        writer.Tile(*As<TRKTile>(tile));
    writer.Additions(Additions());
    ASSERT_TRUE(writer.Finish());
    const std::vector<std::uint8_t> plain = EncodeKzm(*level);
    std::vector<std::uint8_t> expected = plain;
    const std::vector<std::uint8_t> additions = EncodeKzmAdditions(Additions());
    expected.insert(expected.end(), additions.begin(), additions.end());
    EXPECT_EQ(test::ReadFileBytes(path), expected);
}

}  // namespace
}  // namespace kzm
