// Tile animations: which frame shows when, and the additions that carry them
// in a .kzm file, hostile ones included.
#include "mapdata/TileAnimations.h"

#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "core/ByteOrder.h"
#include "core/Print.h"
#include "fuzz/ReaderAgreement.h"
#include "mapdata/KzmAdditions.h"
#include "mapdata/KzmWriter.h"
#include "tests/support/TestFiles.h"

namespace kzm {
namespace {

// Builds an animation whose key is the tileset id and the still frame it stands in for (defaults 0
// and 5); the aggregate order puts the still frame in the field later read back as Frame.
TileAnimation Animation(std::vector<AnimationFrame> frames, std::int32_t tilesetId = 0, std::int32_t still = 5)
{
    return {tilesetId, still, std::move(frames)};
}

// Frames 10 (100 ms), 11 (50 ms), 12 (250 ms): one loop is 400 ms. A frame is
// shown up to and including the end of its time, as Tiled shows it.
TEST(TileAnimation, EachMomentShowsItsFrame)
{
    // Loop of 100 + 50 + 250 = 400 ms: frame 10 covers 0..100, 11 covers 101..150 and 12 covers
    // 151..400, so 401 wraps to frame 10 and 501 (= 401 + 100) turns to 11.
    const TileAnimation animation = Animation({{10, 100}, {11, 50}, {12, 250}});
    // Negative moments show the first frame. 4'000'000'000'000 is an exact multiple of 400, so it
    // shows the last frame like 400 does, and one more millisecond wraps; these times do not fit
    // in 32 bits.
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
    // Frame 2 lasts 0 ms, so this one changes once, at 31, and then holds frame 2.
    const TileAnimation looping = Animation({{10, 100}, {11, 50}, {12, 250}});
    const TileAnimation stopping = Animation({{1, 30}, {2, 0}, {3, 30}});
    // Each case names the animation by reference, the moment asked about and the expected next
    // change, where -1 means no change ever comes.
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
        // Skips the -1 cases; for a real change, the frame at that millisecond must differ from
        // the one just before, so a predicted change is never a false alarm.
        if (c.Next > 0) {
            EXPECT_NE(c.Of.FrameAt(c.Next), c.Of.FrameAt(c.Next - 1)) << c.Ms << " ms";
        }
    }
    // A table's next change is the earliest among its animations. At 0 the stopping one turns at
    // 31, before the looping one's 101. At 31 the stopping one has none left (-1), so the looping
    // one's 101 wins. An empty table reports -1.
    TileAnimations table;
    table.Add(looping);
    table.Add(Animation({{1, 30}, {2, 0}}, 1));
    EXPECT_EQ(table.NextChangeAfter(0), 31);
    EXPECT_EQ(table.NextChangeAfter(31), 101);
    EXPECT_EQ(TileAnimations{}.NextChangeAfter(0), -1);
}

TEST(TileAnimation, AFrameOfNoDurationStopsTheAnimationThere)
{
    // Frame 1 holds through 30, frame 2 shows from 31 and stays forever; frame 3 is never reached,
    // and the loop length reads 0 because the animation never repeats.
    const TileAnimation animation = Animation({{1, 30}, {2, 0}, {3, 30}});
    EXPECT_EQ(animation.FrameAt(30), 1);
    EXPECT_EQ(animation.FrameAt(31), 2);
    EXPECT_EQ(animation.FrameAt(1'000'000), 2);
    EXPECT_EQ(animation.LoopMs(), 0);
    // A zero-length first frame freezes the animation on that frame, so later frames never show.
    EXPECT_EQ(Animation({{7, 0}, {8, 10}}).FrameAt(500), 7);
}

// Animations are keyed by tileset id together with still frame. Adding a third with a key already
// present replaces the stored one, so two entries remain and a key with a different still frame
// finds nothing.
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

// Two animations at the edges: one ending in a zero-length frame, one with a negative tileset id,
// a negative frame and a still frame near the top of int32.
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
    // A header not beginning with "KZM" is where the map reader ends a read, so the additions stay
    // hidden from it.
    EXPECT_NE(std::memcmp(bytes.data(), "KZM", 3), 0);
    const auto read = DecodeKzmAdditions(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Failure, "");
    const auto& all = read->Additions.Animations->All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].TilesetId, -4);
    EXPECT_EQ(all[1].Frame, 2'000'000'000);
    EXPECT_EQ(all[0].Frames[1].DurationMs, 0);
    // Additions with nothing in them encode to no bytes at all, so a file without additions is
    // left unchanged.
    EXPECT_TRUE(EncodeKzmAdditions({}).empty());
    // What a writer measures against the reader's bound.
    EXPECT_EQ(EncodedKzmAdditionsSize(Additions()), static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(EncodedKzmAdditionsSize({}), 0);
}

// Writes each value as four bytes, low byte first: 1 gives 01 00 00 00 and -1 gives FF FF FF FF.
// The cast to unsigned keeps the shift of negative values well defined.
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
    // Every hostile block starts with the real magic, so the decoder gets past it and must judge
    // the body.
    std::vector<std::uint8_t> bytes(std::begin(kKzmAdditionsMagic), std::end(kKzmAdditionsMagic));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::vector<std::uint8_t> Chunk(const char* tag, std::vector<std::uint8_t> payload)
{
    // A chunk is a four-byte tag, its payload length as an int32, then the payload; the tag must
    // point to at least four chars.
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

// Bytes that read as additions, or are refused whole with a reason.
struct AdditionsCase {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    // An empty string means the bytes must read without failure.
    const char* Reason;  // a fragment of the failure; empty: read
};

// Any case that starts with the magic must yield a result. A refused one must name its reason and
// carry no additions at all, so nothing half-read leaks out.
void ExpectDecode(const AdditionsCase& c)
{
    const auto read = DecodeKzmAdditions(c.Bytes);
    ASSERT_TRUE(read) << c.Name;
    if (*c.Reason == '\0') {
        EXPECT_EQ(read->Failure, "") << c.Name;
        return;
    }
    EXPECT_NE(read->Failure.find(c.Reason), std::string::npos) << c.Name << ": " << read->Failure;
    EXPECT_TRUE(read->Additions.Empty()) << c.Name;
}

TEST(KzmAdditions, HostileBlocksAreRefusedWithTheReason)
{
    // The ANIM payloads here follow the count, then per animation tileset id, still frame, frame
    // count and frame/duration pairs: {1, 0, 0, 3, 1, 10} promises three frames but holds one. The
    // NEXT chunk has an unknown tag, is skipped by its length, and the ANIM after it still reads.
    const AdditionsCase cases[] = {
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
    for (const AdditionsCase& c : cases)
        ExpectDecode(c);
}

// Game data of every kind of entry, with text that is not ASCII and values
// at their edges.
KzmAdditions GameAdditions()
{
    // Map properties, layers of three kinds, objects of polygon, tile, text and default shape, and
    // tilesets, with values at their edges.
    KzmAdditions additions;
    MapGameData& game = *additions.Game;
    game.Properties = {{"music", "file", "town.ogg"}, {"dark", "bool", "true"}};
    MapLayer ground{0, "Ground", MapLayerKind::Tiles, true, {{"z", "int", "-3"}}, {}};
    MapLayer things{2, "Group/Things \xc3\xa9", MapLayerKind::Objects, false, {}, {}};
    MapObject door;
    door.Id = 7, door.Name = "door", door.Class = "Warp", door.Shape = MapObjectShape::Polygon;
    door.X = -0.5, door.Y = 1e9, door.Width = 0, door.Height = 0, door.Rotation = 45, door.Visible = false;
    door.Points = {{0, 0}, {16, 0}, {8, -12.25}};
    // The note holds an embedded NUL (length 3), so strings must travel by length and not stop at
    // the terminator.
    door.Properties = {{"to", "object", "12"}, {"note", "string", std::string("a\0b", 3)}};
    MapObject chest;
    // The gid has its top bit set and the second tileset starts at 0xFFFFFFFF, so unsigned values
    // must survive without sign trouble.
    chest.Id = 8, chest.Shape = MapObjectShape::Tile, chest.Gid = 0x80000005u, chest.Width = chest.Height = 32;
    MapObject sign;
    sign.Shape = MapObjectShape::Text, sign.Text = "Welcome to \xc3\xa9tang";
    things.Objects = {door, chest, sign, MapObject{}};
    // A layer numbered -1 with an empty name tests negative ids and empty text.
    game.Layers = {ground, things, MapLayer{-1, "", MapLayerKind::Image, true, {}, {}}};
    game.Tilesets = {{"terrain", 1, {{"kind", "string", "grass"}}}, {"", 0xFFFFFFFFu, {}}};
    return additions;
}

TEST(KzmAdditions, GameDataRoundTripsBesideTheAnimations)
{
    // Game data must read back the same with and without an ANIM chunk beside it, and the
    // animation count must follow.
    for (const bool animated : {false, true}) {
        KzmAdditions additions = GameAdditions();
        if (animated)
            additions.Animations = Additions().Animations;
        EXPECT_FALSE(additions.Empty());
        const std::vector<std::uint8_t> bytes = EncodeKzmAdditions(additions);
        EXPECT_EQ(EncodedKzmAdditionsSize(additions), static_cast<std::int64_t>(bytes.size()));
        // An empty answer means the reader's bounds would accept these additions.
        EXPECT_EQ(KzmAdditionsBeyondBounds(additions), "");
        const auto read = DecodeKzmAdditions(bytes);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Failure, "");
        EXPECT_EQ(*read->Additions.Game, *additions.Game);
        EXPECT_EQ(read->Additions.Animations->All().size(), animated ? 2u : 0u);
    }
}

// Cut anywhere, the block is refused whole: never read in part, never a
// crash. Any byte changed reads or is refused, never more.
TEST(KzmAdditions, DamagedGameDataIsRefusedWhole)
{
    const std::vector<std::uint8_t> bytes = EncodeKzmAdditions(GameAdditions());
    // Every cut from the end of the magic up to one byte short of the whole must be refused with
    // no additions.
    for (std::size_t length = sizeof kKzmAdditionsMagic; length < bytes.size(); ++length) {
        const auto read = DecodeKzmAdditions(std::span(bytes).first(length));
        ASSERT_TRUE(read);
        // Cut right after the version, it is a block of no chunks.
        if (length == sizeof kKzmAdditionsMagic + 4)
            continue;
        EXPECT_NE(read->Failure, "") << length;
        EXPECT_TRUE(read->Additions.Empty()) << length;
    }
    // Flipping bits in any one byte may leave a readable block, so only refusals are checked: a
    // refused block must carry nothing.
    for (std::size_t at = sizeof kKzmAdditionsMagic; at < bytes.size(); ++at) {
        std::vector<std::uint8_t> changed = bytes;
        changed[at] ^= 0xA5;
        const auto read = DecodeKzmAdditions(changed);
        ASSERT_TRUE(read);
        if (!read->Failure.empty()) {
            EXPECT_TRUE(read->Additions.Empty()) << at;
        }
    }
}

TEST(KzmAdditions, ForgedGameCountsAreRefusedWithTheReason)
{
    // Wraps a GAME payload in a version-1 block.
    const auto game = [](std::vector<std::uint8_t> payload) {
        return Block(Join({Int32s({1}), Chunk("GAME", payload)}));
    };
    // Text is its byte length as an int32 followed by the bytes, with no terminator.
    const auto text = [](const char* value) {
        std::vector<std::uint8_t> bytes = Int32s({static_cast<std::int32_t>(std::strlen(value))});
        bytes.insert(bytes.end(), value, value + std::strlen(value));
        return bytes;
    };
    const std::vector<std::uint8_t> nothing = Int32s({0, 0, 0});  // no properties, layers, tilesets
    // No map properties, then one layer: number 0, name "a", its kind and
    // visibility, no properties, its objects.
    const auto layer = [&](std::int32_t kind, std::int32_t visible, std::vector<std::uint8_t> objects) {
        // The leading 0, 1, 0 are no map properties, one layer and layer number 0. The cases then
        // append the objects and a trailing 0 for the tileset count.
        return Join({Int32s({0, 1, 0}), text("a"), Int32s({kind, visible, 0}), objects});
    };
    // An object's fields up to its point count.
    const auto object = [&](std::int32_t shape, double x) {
        // Id 1, empty name and class, then the shape; five doubles follow, x first, each written
        // as its IEEE bits low byte first.
        std::vector<std::uint8_t> bytes = Join({Int32s({1}), text(""), text(""), Int32s({shape})});
        for (const double value : {x, 0.0, 0.0, 0.0, 0.0}) {
            const auto bits = BitCast<std::uint64_t>(value);
            for (int shift = 0; shift < 64; shift += 8)
                bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
        return Join({bytes, Int32s({1})});
    };
    // Each forged count or field is checked before anything is stored. Counts past the chunk's
    // bytes, a negative or overlong name length, an unknown kind or shape, a visibility other than
    // 0 or 1, and a non-finite coordinate are all refused, and so is a byte left over.
    const AdditionsCase cases[] = {
        {"Empty", game(nothing), ""},
        {"BillionsOfProperties", game(Int32s({2'000'000'000, 0, 0})), "property count"},
        {"PropertiesPastTheChunk", game(Int32s({3, 0, 0, 0, 0, 0})), "property count"},
        {"NegativeNameLength", game(Int32s({1, -1, 0, 0, 0, 0})), "property's name"},
        {"NameLongerThanTheChunk", game(Int32s({1, 1000, 0, 0, 0, 0})), "property's name"},
        {"TooManyLayers", game(Int32s({0, kMaxGameLayers + 1})), "layer count"},
        {"UnknownLayerKind", game(Join({layer(3, 1, Int32s({0})), Int32s({0})})), "kind 3"},
        {"VisibilityNeitherFlag", game(Join({layer(0, 2, Int32s({0})), Int32s({0})})), "visibility"},
        {"ObjectsPastTheChunk", game(Join({layer(1, 1, Int32s({5})), Int32s({0})})), "object count"},
        {"UnknownShape", game(Join({layer(1, 1, Int32s({1})), object(7, 0), Int32s({0, 0, 0, 0})})), "shape 7"},
        {"NotANumber", game(Join({layer(1, 1, Int32s({1})), object(0, std::nan("")), Int32s({0, 0, 0, 0})})), "finite"},
        {"PointsPastTheChunk", game(Join({layer(1, 1, Int32s({1})), object(3, 0), Int32s({1'000'000, 0, 0, 0})})),
         "point count"},
        {"StrayBytes", game(Join({nothing, {7}})), "stray"},
        {"TilesetsPastTheChunk", game(Int32s({0, 0, 9})), "tileset count"},
    };
    for (const AdditionsCase& c : cases)
        ExpectDecode(c);
}

// A writer learns before writing what the reader would refuse.
TEST(KzmAdditions, GameDataPastTheBoundsIsToldBeforeWriting)
{
    // One point more than kMaxGamePoints is reported by name before any bytes are written.
    KzmAdditions additions;
    additions.Game->Layers.resize(1);
    additions.Game->Layers[0].Objects.resize(1);
    additions.Game->Layers[0].Objects[0].Points.resize(static_cast<std::size_t>(kMaxGamePoints) + 1);
    EXPECT_NE(KzmAdditionsBeyondBounds(additions).find("points"), std::string::npos);
    additions.Game->Layers[0].Objects[0].Points.clear();
    // A name of exactly kMaxGameText bytes is still within bounds, so the text limit includes its
    // end.
    additions.Game->Layers[0].Name.assign(static_cast<std::size_t>(kMaxGameText), 'x');
    EXPECT_EQ(KzmAdditionsBeyondBounds(additions), "");
    // Five layers each carrying such a name pass every per-field bound, yet their total is over
    // the size limit, which is reported in MiB.
    additions.Game->Layers.resize(5, additions.Game->Layers[0]);
    EXPECT_NE(KzmAdditionsBeyondBounds(additions).find("MiB"), std::string::npos);
}

TEST(KzmAdditions, BytesWithoutTheMagicAreNoAdditions)
{
    // Bytes that do not start with the magic give no result at all, as opposed to a refused block,
    // which gives a result with a failure.
    EXPECT_FALSE(DecodeKzmAdditions({}));
    const std::vector<std::uint8_t> trailing = {'K', 'Z', 'X', 1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(DecodeKzmAdditions(trailing));
}

}  // namespace
}  // namespace kzm

namespace kzm {
namespace {

// A two-by-two level of 32-pixel tiles with one tileset and three tiles, all showing frame 5 on
// layer 0.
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
    // Adds one extra section holding a fresh level's tiles, so the check covers a file with more
    // than the plain sections.
    twoSections.Sections.push_back(SmallLevel()->Tiles);
    const std::vector<std::uint8_t> additions = EncodeKzmAdditions(Additions());
    for (const KzmExtras& extras : {KzmExtras{}, twoSections}) {
        const std::vector<std::uint8_t> plain = EncodeKzm(*SmallLevel(), extras);
        ASSERT_TRUE(WriteBytesFile(path, plain));
        const std::string without = fuzz::ReadAsText(path);
        KzmLevelHeader header;
        // Without trailing bytes, the sections end exactly at the end of the file, and no
        // additions are found, whether the reader is told where the sections end or not.
        EXPECT_EQ(ParseKzm(FromUtf8(path), header).SectionsEnd, static_cast<std::int64_t>(plain.size()));
        EXPECT_FALSE(ReadKzmAdditions(FromUtf8(path), static_cast<std::int64_t>(plain.size())));
        EXPECT_FALSE(ReadKzmAdditions(FromUtf8(path)));

        KzmExtras withAdditions = extras;
        withAdditions.Trailing = additions;
        ASSERT_TRUE(WriteBytesFile(path, EncodeKzm(*SmallLevel(), withAdditions)));
        // The trailing block must not change what the map reader sees, and the parser's section
        // end must still fall where the plain file ended.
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
    // The streamed file must equal the plain encoding of the same level followed directly by the
    // encoded additions.
    const std::vector<std::uint8_t> plain = EncodeKzm(*level);
    std::vector<std::uint8_t> expected = plain;
    const std::vector<std::uint8_t> additions = EncodeKzmAdditions(Additions());
    expected.insert(expected.end(), additions.begin(), additions.end());
    EXPECT_EQ(test::ReadFileBytes(path), expected);
}

}  // namespace
}  // namespace kzm
