/*
 * Writes and reads the block of additions that follows a map's last section: the file magic, a
 * version, then tagged chunks for tile animations and game data. The writer turns each chunk into
 * little-endian bytes. The game chunk is walked by one template over a sink that either stores its
 * bytes or only counts them, so the measured size and the bounds check match the encoding exactly.
 * The reader walks the same layout through a bounds-checking Cursor, and any break becomes a
 * refusal with its reason. The file-level readers first find where the sections end, then decode
 * from that offset.
 */
#include "mapdata/KzmAdditions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "core/ByteOrder.h"
#include "core/Print.h"
#include "core/Stream.h"
#include "mapdata/KzmParser.h"

namespace kzm {

namespace {

// The chunk tags are compared byte by byte; they have no terminating null, so they are always used
// with a length of four.
constexpr char kAnimationTag[4] = {'A', 'N', 'I', 'M'};
constexpr char kGameTag[4] = {'G', 'A', 'M', 'E'};

// Writes the low byte first, so 0x01020304 becomes 04 03 02 01; negative values keep their
// two's-complement bits.
void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

// Lays out the count of animations, then per animation its TilesetId, Frame, frame count and each
// frame's pair, in the order ReadAnimations reads them back.
std::vector<std::uint8_t> AnimationChunk(const TileAnimations& animations)
{
    std::vector<std::uint8_t> out;
    PutInt32(out, static_cast<std::int32_t>(animations.All().size()));
    for (const TileAnimation& animation : animations.All()) {
        PutInt32(out, animation.TilesetId);
        PutInt32(out, animation.Frame);
        PutInt32(out, static_cast<std::int32_t>(animation.Frames.size()));
        for (const AnimationFrame& frame : animation.Frames) {
            PutInt32(out, frame.Frame);
            PutInt32(out, frame.DurationMs);
        }
    }
    return out;
}

// Where the game chunk's bytes go: into a buffer, or only counted, so that
// its size is measured by the very walk that writes it.
struct ByteSink {
    std::vector<std::uint8_t>& Out;
    void Int32(std::int32_t value) { PutInt32(Out, value); }
    // Writing ignores the bound and the label; only CountingSink checks them.
    void Count(std::size_t count, std::int32_t, const char*) { Int32(static_cast<std::int32_t>(count)); }
    void Double(double value)
    {
        // The double's raw IEEE bits are written in the same low-byte-first order that
        // Cursor::Double reassembles.
        const auto bits = BitCast<std::uint64_t>(value);
        for (int shift = 0; shift < 64; shift += 8)
            Out.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    void Text(const std::string& text)
    {
        Int32(static_cast<std::int32_t>(text.size()));
        Out.insert(Out.end(), text.begin(), text.end());
    }
};

// Counts the bytes, and keeps the first list or string the reader would
// refuse as too long.
struct CountingSink {
    std::int64_t Size = 0;
    std::string Problem;
    void Int32(std::int32_t) { Size += 4; }
    void Count(std::size_t count, std::int32_t most, const char* what)
    {
        Size += 4;
        // Only the first list or string over its bound is kept, so the message names the earliest
        // one in writing order.
        if (count > static_cast<std::size_t>(most) && Problem.empty())
            Problem = std::string(what) + " of " + std::to_string(count) + ", more than " + std::to_string(most);
    }
    void Double(double) { Size += 8; }
    void Text(const std::string& text)
    {
        // A string is its 4-byte length plus its bytes, and its length is checked against
        // kMaxGameText just as Cursor::Text checks it on reading.
        Count(text.size(), kMaxGameText, "a string");
        Size += static_cast<std::int64_t>(text.size());
    }
};

// A property list is its count, then three strings per entry; an empty list still costs its 4-byte
// count.
template <class Sink>
void PutProperties(Sink& sink, const MapProperties& properties)
{
    sink.Count(properties.size(), kMaxGameProperties, "a list of properties");
    for (const MapProperty& property : properties) {
        sink.Text(property.Name);
        sink.Text(property.Type);
        sink.Text(property.Value);
    }
}

template <class Sink>
void PutObject(Sink& sink, const MapObject& object)
{
    sink.Int32(object.Id);
    sink.Text(object.Name);
    sink.Text(object.Class);
    sink.Int32(static_cast<std::int32_t>(object.Shape));
    for (const double value : {object.X, object.Y, object.Width, object.Height, object.Rotation})
        sink.Double(value);
    sink.Int32(object.Visible ? 1 : 0);
    sink.Count(object.Points.size(), kMaxGamePoints, "a shape of points");
    for (const MapPoint& point : object.Points) {
        sink.Double(point.X);
        sink.Double(point.Y);
    }
    sink.Int32(static_cast<std::int32_t>(object.Gid));
    sink.Text(object.Text);
    PutProperties(sink, object.Properties);
}

// The order of calls here defines the game chunk layout and must stay the same as in ReadGame, or
// written data will be refused or misread.
template <class Sink>
void PutGame(Sink& sink, const MapGameData& game)
{
    PutProperties(sink, game.Properties);
    sink.Count(game.Layers.size(), kMaxGameLayers, "a list of layers");
    for (const MapLayer& layer : game.Layers) {
        sink.Int32(layer.Layer);
        sink.Text(layer.Name);
        sink.Int32(static_cast<std::int32_t>(layer.Kind));
        sink.Int32(layer.Visible ? 1 : 0);
        PutProperties(sink, layer.Properties);
        sink.Count(layer.Objects.size(), kMaxGameObjects, "a layer of objects");
        for (const MapObject& object : layer.Objects)
            PutObject(sink, object);
    }
    sink.Count(game.Tilesets.size(), kMaxGameTilesets, "a list of tilesets");
    for (const MapTilesetInfo& tileset : game.Tilesets) {
        sink.Text(tileset.Name);
        sink.Int32(static_cast<std::int32_t>(tileset.FirstGid));
        PutProperties(sink, tileset.Properties);
    }
}

// Reads the bytes of one block, refusing with the reason whatever breaks the
// layout or its bounds.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}

    // At never passes the span's size, because Need runs before every advance, so this subtraction
    // cannot wrap.
    std::size_t Left() const { return Bytes.size() - At; }
    std::int32_t Int32(const char* what)
    {
        Need(4, what);
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= std::uint32_t{Bytes[At + i]} << (8 * i);
        At += 4;
        return static_cast<std::int32_t>(bits);
    }
    std::span<const std::uint8_t> Take(std::size_t count, const char* what)
    {
        Need(count, what);
        const auto taken = Bytes.subspan(At, count);
        At += count;
        return taken;
    }
    // A count of things of at least unit bytes each, within [0, most].
    std::int32_t Count(const char* what, std::int32_t most, std::size_t unit)
    {
        const std::int32_t count = Int32(what);
        // Dividing Left() by unit, instead of multiplying count by unit, keeps the test free of
        // overflow; with 100 bytes left and a unit of 12, at most 8 entries pass, so a count of 10
        // is refused before anything is allocated.
        if (count < 0 || count > most || static_cast<std::size_t>(count) > Left() / unit)
            throw std::runtime_error(std::string(what) + " " + std::to_string(count) +
                                     " is more than the additions hold or than " + std::to_string(most));
        return count;
    }
    double Double(const char* what)
    {
        Need(8, what);
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= std::uint64_t{Bytes[At + i]} << (8 * i);
        At += 8;
        const double value = BitCast<double>(bits);
        // NaN and infinities are refused, so every double that is read is finite.
        if (!std::isfinite(value))
            throw std::runtime_error(std::string(what) + " that is not a finite number");
        return value;
    }
    std::string Text(const char* what)
    {
        // With a unit of 1 the length can never exceed the bytes left, so the Take that follows
        // always succeeds.
        const std::int32_t length = Count(what, kMaxGameText, 1);
        const std::span<const std::uint8_t> bytes = Take(static_cast<std::size_t>(length), what);
        return std::string(bytes.begin(), bytes.end());
    }
    bool Flag(const char* what)
    {
        const std::int32_t value = Int32(what);
        if (value != 0 && value != 1)
            throw std::runtime_error(std::string(what) + " of " + std::to_string(value) + ", neither 0 nor 1");
        return value == 1;
    }
    // A value of an enumeration of count values, from 0.
    std::int32_t Choice(const char* what, std::int32_t count)
    {
        const std::int32_t value = Int32(what);
        if (value < 0 || value >= count)
            throw std::runtime_error(std::string(what) + " " + std::to_string(value) + " is unknown");
        return value;
    }

private:
    // All reads pass through this check, which turns a short block into an error naming what was
    // being read.
    void Need(std::size_t count, const char* what) const
    {
        if (count > Left())
            throw std::runtime_error(std::string("the additions end inside ") + what);
    }
    std::span<const std::uint8_t> Bytes;
    std::size_t At = 0;
};

// Takes the Cursor by value over the chunk's own bytes, so the chunk's length bounds every read
// and the trailing-byte test sees only this chunk.
void ReadAnimations(Cursor chunk, TileAnimations& animations)
{
    // Each animation must find at least 16 bytes left for the count to pass.
    const std::int32_t count = chunk.Count("an animation count", kMaxAnimations, 16);
    for (std::int32_t i = 0; i < count; ++i) {
        TileAnimation animation;
        animation.TilesetId = chunk.Int32("an animation's tileset Id");
        animation.Frame = chunk.Int32("an animation's frame");
        const std::int32_t frames = chunk.Count("a frame count", kMaxAnimationFrames, 8);
        // An animation with no frames is refused, so every animation that is read has at least one
        // frame.
        if (frames == 0)
            throw std::runtime_error("an animation of no frames");
        animation.Frames.resize(static_cast<std::size_t>(frames));
        for (AnimationFrame& frame : animation.Frames) {
            frame.Frame = chunk.Int32("an animation frame");
            frame.DurationMs = chunk.Int32("a frame's duration");
            if (frame.DurationMs < 0)
                throw std::runtime_error("a frame's duration of " + std::to_string(frame.DurationMs) + " ms");
        }
        animations.Add(std::move(animation));
    }
    // Leftover bytes inside the chunk are an error, not skipped padding, so a chunk must match its
    // length exactly.
    if (chunk.Left() != 0)
        throw std::runtime_error("the animations are followed by " + std::to_string(chunk.Left()) + " stray bytes");
}

// The smallest entries of the game data, in bytes: what a count of them must
// find left before any is made.
constexpr std::size_t kPropertyBytes = 12, kLayerBytes = 24, kObjectBytes = 76, kPointBytes = 16, kTilesetBytes = 12;

// The vector is sized only after Count has checked the count against kMaxGameProperties and the
// bytes remaining.
MapProperties ReadProperties(Cursor& chunk)
{
    MapProperties properties(
        static_cast<std::size_t>(chunk.Count("a property count", kMaxGameProperties, kPropertyBytes)));
    for (MapProperty& property : properties) {
        property.Name = chunk.Text("a property's name");
        property.Type = chunk.Text("a property's type");
        property.Value = chunk.Text("a property's value");
    }
    return properties;
}

MapObject ReadObject(Cursor& chunk)
{
    MapObject object;
    object.Id = chunk.Int32("an object's id");
    object.Name = chunk.Text("an object's name");
    object.Class = chunk.Text("an object's class");
    // The Choice limit of 7 matches the seven shapes, 0 to 6, so the cast always yields a listed
    // enumerator.
    object.Shape = static_cast<MapObjectShape>(chunk.Choice("an object's shape", 7));
    object.X = chunk.Double("an object's x");
    object.Y = chunk.Double("an object's y");
    object.Width = chunk.Double("an object's width");
    object.Height = chunk.Double("an object's height");
    object.Rotation = chunk.Double("an object's rotation");
    object.Visible = chunk.Flag("an object's visibility");
    object.Points.resize(static_cast<std::size_t>(chunk.Count("a point count", kMaxGamePoints, kPointBytes)));
    for (MapPoint& point : object.Points) {
        point.X = chunk.Double("a point's x");
        point.Y = chunk.Double("a point's y");
    }
    // The gid is read as signed and cast back to unsigned, so all 32 bits survive, including the
    // high ones.
    object.Gid = static_cast<std::uint32_t>(chunk.Int32("an object's gid"));
    object.Text = chunk.Text("an object's text");
    object.Properties = ReadProperties(chunk);
    return object;
}

void ReadGame(Cursor chunk, MapGameData& game)
{
    game.Properties = ReadProperties(chunk);
    // kLayerBytes is 24: six int32 fields (number, name length, kind, visibility, property count,
    // object count) when the strings and lists are empty.
    game.Layers.resize(static_cast<std::size_t>(chunk.Count("a layer count", kMaxGameLayers, kLayerBytes)));
    for (MapLayer& layer : game.Layers) {
        layer.Layer = chunk.Int32("a layer's number");
        layer.Name = chunk.Text("a layer's name");
        layer.Kind = static_cast<MapLayerKind>(chunk.Choice("a layer's kind", 3));
        layer.Visible = chunk.Flag("a layer's visibility");
        layer.Properties = ReadProperties(chunk);
        const std::int32_t objects = chunk.Count("an object count", kMaxGameObjects, kObjectBytes);
        // kObjectBytes of 76 is one object with empty strings and lists: six int32 fields, five
        // doubles and three list counts.
        layer.Objects.reserve(static_cast<std::size_t>(objects));
        for (std::int32_t i = 0; i < objects; ++i)
            layer.Objects.push_back(ReadObject(chunk));
    }
    game.Tilesets.resize(static_cast<std::size_t>(chunk.Count("a tileset count", kMaxGameTilesets, kTilesetBytes)));
    for (MapTilesetInfo& tileset : game.Tilesets) {
        tileset.Name = chunk.Text("a tileset's name");
        tileset.FirstGid = static_cast<std::uint32_t>(chunk.Int32("a tileset's first gid"));
        tileset.Properties = ReadProperties(chunk);
    }
    // A GAME chunk must end exactly where its tilesets end.
    if (chunk.Left() != 0)
        throw std::runtime_error("the game data is followed by " + std::to_string(chunk.Left()) + " stray bytes");
}

// Every chunk is its tag, its int32 byte length, then its bytes, which lets the reader skip a tag
// it does not know.
void PutChunk(std::vector<std::uint8_t>& out, const char (&tag)[4], const std::vector<std::uint8_t>& chunk)
{
    out.insert(out.end(), std::begin(tag), std::end(tag));
    PutInt32(out, static_cast<std::int32_t>(chunk.size()));
    out.insert(out.end(), chunk.begin(), chunk.end());
}

}  // namespace

std::vector<std::uint8_t> EncodeKzmAdditions(const KzmAdditions& additions)
{
    std::vector<std::uint8_t> out;
    // When there is nothing to add, no magic is written, so the file ends at its last section.
    if (additions.Empty())
        return out;
    out.assign(std::begin(kKzmAdditionsMagic), std::end(kKzmAdditionsMagic));
    PutInt32(out, kKzmAdditionsVersion);
    // Empty parts write no chunk at all; a reader that finds no chunk leaves that part as its
    // default, which is empty.
    if (!additions.Animations->Empty())
        PutChunk(out, kAnimationTag, AnimationChunk(*additions.Animations));
    if (!additions.Game->Empty()) {
        std::vector<std::uint8_t> game;
        ByteSink sink{game};
        PutGame(sink, *additions.Game);
        PutChunk(out, kGameTag, game);
    }
    return out;
}

// Counts the bytes EncodeKzmAdditions would produce without building them: one animation of 3
// frames gives 8 + 4 for magic and version, 8 for tag and length, 4 for the count and 12 + 24 for
// the animation, 60 in all.
std::int64_t EncodedKzmAdditionsSize(const KzmAdditions& additions)
{
    if (additions.Empty())
        return 0;
    // Magic and version; each chunk's tag and length before its bytes.
    std::int64_t size = sizeof kKzmAdditionsMagic + 4;
    if (!additions.Animations->Empty()) {
        size += 8 + 4;  // and the count of animations
        for (const TileAnimation& animation : additions.Animations->All())
            size += 12 + 8 * static_cast<std::int64_t>(animation.Frames.size());
    }
    if (!additions.Game->Empty()) {
        CountingSink sink;
        PutGame(sink, *additions.Game);
        // The counting walk is the same template that writes the game chunk, so its size cannot
        // drift from the real encoding.
        size += 8 + sink.Size;
    }
    return size;
}

// Checks in order, returning the first reason found: the count of animations, then the game data's
// lists and strings, then the encoded size.
std::string KzmAdditionsBeyondBounds(const KzmAdditions& additions)
{
    if (static_cast<std::int64_t>(additions.Animations->All().size()) > kMaxAnimations)
        return std::to_string(additions.Animations->All().size()) + " animations, more than " +
               std::to_string(kMaxAnimations);
    CountingSink sink;
    PutGame(sink, *additions.Game);
    if (!sink.Problem.empty())
        return sink.Problem;
    // The size includes magic, version and chunk headers, so it is the same total that
    // DecodeKzmAdditions compares against the limit.
    if (const std::int64_t size = EncodedKzmAdditionsSize(additions); size > kMaxAdditionsBytes)
        return std::to_string(size) + " bytes, more than " + std::to_string(kMaxAdditionsBytes >> 20) + " MiB";
    return {};
}

std::optional<AdditionsRead> DecodeKzmAdditions(std::span<const std::uint8_t> bytes)
{
    // Bytes without the magic count as no additions rather than a failure, so a plain map with
    // trailing bytes still reads.
    if (bytes.size() < sizeof kKzmAdditionsMagic ||
        std::memcmp(bytes.data(), kKzmAdditionsMagic, sizeof kKzmAdditionsMagic) != 0)
        return std::nullopt;
    AdditionsRead read;
    try {
        // The limit covers the whole block, magic included.
        if (static_cast<std::int64_t>(bytes.size()) > kMaxAdditionsBytes)
            throw std::runtime_error("larger than " + std::to_string(kMaxAdditionsBytes >> 20) + " MiB");
        Cursor block(bytes.subspan(sizeof kKzmAdditionsMagic));
        if (const std::int32_t version = block.Int32("the version"); version != kKzmAdditionsVersion)
            throw std::runtime_error("of version " + std::to_string(version) + ", which this reader does not know");
        while (block.Left() > 0) {
            const std::span<const std::uint8_t> tag = block.Take(4, "a chunk's tag");
            // A chunk length may be any non-negative int32, but with a unit of 1 it is still
            // limited to the bytes left, so the Take below cannot run short.
            const std::int32_t length = block.Count("a chunk length", std::numeric_limits<std::int32_t>::max(), 1);
            const std::span<const std::uint8_t> chunk = block.Take(static_cast<std::size_t>(length), "a chunk");
            // Chunks with other tags have already been consumed by Take and are passed over; a
            // repeated tag reads into the same object again.
            if (std::equal(tag.begin(), tag.end(), std::begin(kAnimationTag)))
                ReadAnimations(Cursor(chunk), *read.Additions.Animations);
            else if (std::equal(tag.begin(), tag.end(), std::begin(kGameTag)))
                ReadGame(Cursor(chunk), *read.Additions.Game);
        }
    } catch (const std::runtime_error& error) {
        // A refusal returns fresh, empty additions, so nothing from a partial read is kept.
        return AdditionsRead{{}, std::string("the map's additions are refused: ") + error.what()};
    }
    return read;
}

// Measures the file size before opening it and treats either failure as a read error.
std::optional<AdditionsRead> ReadKzmAdditions(const std::filesystem::path& path, std::int64_t sectionsEnd)
{
    std::error_code error;
    const auto length = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
    std::ifstream file(path, std::ios::binary);
    if (error || !file)
        return AdditionsRead{{}, "the map's additions cannot be read: the file cannot be opened again"};
    // An offset at or past the end of the file means nothing follows the sections, which counts as
    // no additions.
    if (sectionsEnd < 0 || sectionsEnd >= length)
        return std::nullopt;
    // One byte past the bound is enough to refuse a block that large.
    const std::int64_t size = std::min(length - sectionsEnd, kMaxAdditionsBytes + 1);
    // Reading at most kMaxAdditionsBytes + 1 bytes caps the allocation while still giving
    // DecodeKzmAdditions a buffer over its limit to refuse.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(sectionsEnd);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // The buffer shrinks to the bytes actually read, so a short read shows up as a truncated
    // block.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return DecodeKzmAdditions(bytes);
}

// Parses the map only to learn SectionsEnd and throws the header away; the sections are then read
// again from the file.
std::optional<AdditionsRead> ReadKzmAdditions(const String& path)
{
    KzmOutcome outcome;
    {
        // The capture lasts only for the parse, so anything the parser prints is dropped and
        // output resumes once the block ends.
        const PrintLineCapture quiet(PrintLineCapture::Drop);
        KzmLevelHeader header;
        outcome = ParseKzm(path, header);
    }
    if (outcome.Errored)
        return AdditionsRead{{}, "the map's additions cannot be read: " + ToUtf8(outcome.FailureText)};
    return ReadKzmAdditions(path, outcome.SectionsEnd);
}

}  // namespace kzm
