/*
 * Builds the reader's seed maps and writes what reading a map gives as text, once through
 * ReadKzmWithOutcome and once through ParseKzm with a consumer, so that the two texts can be
 * compared. Both paths share the same writers and write in the same order: the lines printed while
 * reading, the outcome, where the sections end (only when nothing failed), the header with its
 * tilesets, then each tile. Floats are written as their bits, so the comparison tells every NaN
 * and -0 apart.
 */
#include "fuzz/ReaderAgreement.h"

#include <cstring>
#include <sstream>

#include "core/Print.h"
#include "mapdata/KzmParser.h"
#include "mapdata/KzmWriter.h"
#include "mapdata/TKZMReader.h"

namespace kzm::fuzz {

namespace {

// An 8 x 8 grid of 32-pixel cells on two layers with one tileset; tile i sits at column i % 8 and
// row i / 8, shows frame i % 4 on layer i % 2, and is mirrored both ways when i % 5 == 0, so
// SmallLevel(6) flips tiles 0 and 5.
TRKLevel SmallLevel(int tiles)
{
    TRKLevel level;
    level.SetName(u"Seed");
    auto& d = *level.GetDimensions();
    d.Columns = d.Rows = 8;
    d.TileWidth = d.TileHeight = 32;
    d.LayerCount = 2;
    auto tileset = std::make_shared<TRKTileset>();
    tileset->ImagePath = u"resource0.png";
    tileset->FrameWidth = tileset->FrameHeight = 32;
    level.AddTileset(tileset);
    for (int i = 0; i < tiles; ++i) {
        auto tile = std::make_shared<TRKTile>();
        tile->Frame = i % 4;
        tile->X = (i % 8) * 32;
        tile->Y = (i / 8) * 32;
        tile->Width = tile->Height = 32;
        tile->ScaleX = tile->ScaleY = i % 5 == 0 ? -1.0f : 1.0f;
        tile->Layer = i % 2;
        level.AddTile(tile);
    }
    return level;
}

// Floats by their bits: NaNs of every payload and -0 stay apart.
std::uint32_t Bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void WriteTile(std::ostream& out, const TRKTile& t)
{
    // Every field goes on one line in a fixed order, so any field on which the two paths differ
    // changes the text.
    out << "tile " << t.TilesetId << ' ' << t.Frame << ' ' << t.PropA << ' ' << t.PropB << ' ' << t.X << ' ' << t.Y
        << ' ' << t.Width << ' ' << t.Height << ' ' << Bits(t.ScaleX) << ' ' << Bits(t.ScaleY) << ' ' << t.Layer << ' '
        << t.PropC << ' ' << t.PropD << ' ' << t.PropE << ' ' << t.PropF << ' ' << Bits(t.PropG) << ' ' << Bits(t.PropH)
        << '\n';
}

void WriteHeader(std::ostream& out, TRKLevel& level)
{
    const TRKMapDimensions& d = *level.Dimensions;
    out << "name " << ToUtf8(d.Name) << "\nsource " << ToUtf8(d.SourcePath) << "\ngrid " << d.Columns << ' ' << d.Rows
        << ' ' << d.TileWidth << ' ' << d.TileHeight << ' ' << d.LayerCount << '\n';
    for (const Ref<Object>& entry : level.Tilesets->Entries()) {
        const auto* t = As<TRKTileset>(entry);
        // Only whether the tileset has an image is written, as 0 or 1, not the image itself.
        out << "tileset " << t->Id << ' ' << ToUtf8(t->ImagePath) << ' ' << t->FrameWidth << ' ' << t->FrameHeight
            << ' ' << t->FrameCount << ' ' << (t->Image != nullptr) << '\n';
    }
}

void WriteOutcome(std::ostream& out, bool errored, std::uint8_t headerFound, std::uint8_t versionMatched,
                  const String& version, const String& failure)
{
    out << "errored " << errored << "\nheader " << int{headerFound} << "\nversion matched " << int{versionMatched}
        << "\nversion " << ToUtf8(version) << "\nfailure " << ToUtf8(failure) << '\n';
}

// What the parse knows beyond the result: where the sections end, and
// whether the data ended inside one.
void WriteEnd(std::ostream& out, const KzmOutcome& outcome)
{
    out << "sections end " << outcome.SectionsEnd << "\nended early " << outcome.EndedEarly << '\n';
}

void WriteLines(std::ostream& out, const PrintLineCapture& lines)
{
    for (const std::string& line : lines.Lines())
        out << "line " << line << '\n';
}

// Writes each tile as soon as the parser hands it on, so its text keeps the order in which the
// tiles were handed on; ParseAsText reads the level from the inherited Level.
class KeepingConsumer final : public KzmLevelHeader {
public:
    void Tile(const TRKTile& tile) override { WriteTile(Tiles, tile); }
    std::ostringstream Tiles;
};

}  // namespace

std::vector<std::pair<std::string, Bytes>> ReaderSeeds()
{
    TRKLevel level = SmallLevel(6);
    Bytes whole = EncodeKzm(level);
    // The first half of the encoding, with the size rounded down, so the data ends inside the map.
    Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    auto section = std::make_shared<ObjectList>();
    section->Append(std::make_shared<TRKTile>());
    // The same level encoded again, with two sections that both hold one default tile.
    Bytes sections = EncodeKzm(level, {{section, section}, {'K', 'Z', 'M', 9}});
    TRKMapDimensions d;
    // One long path, then tilesets that lie past the end: the path's bytes
    // must not count for them.
    Bytes longPath = KzmByteWriter().Header().Dimensions(d).Int32(2000).Int32(32000).Bytes;
    // The padding supplies the long path's bytes, so the tilesets announced after it have nothing
    // left to be read from.
    longPath.resize(longPath.size() + 32000, 'p');
    return {
        {"map", whole},
        {"cut", cut},
        {"sections", sections},
        {"signature", {'K', 'Z', 'M'}},
        {"phantom-tiles", KzmByteWriter().Header().Dimensions(d).Int32(0).Int32(1000).Bytes},
        {"huge-name", KzmByteWriter().Header().Int32(0x7FFFFFFF).Bytes},
        {"negative-counts", KzmByteWriter().Header().Dimensions(d).Int32(-1).Int32(-7).Bytes},
        {"long-path-then-phantom-tilesets", longPath},
    };
}

std::string ReadAsText(const std::string& path, const KzmLimits& limits)
{
    std::ostringstream out;
    KzmRead read;
    {
        PrintLineCapture lines;
        read = ReadKzmWithOutcome(FromUtf8(path), limits);
        WriteLines(out, lines);
    }
    const Ref<TRespReadKZM>& result = read.Result;
    WriteOutcome(out, result->Errored != 0, result->HeaderFound, result->VersionMatched, result->Version,
                 result->FailureText);
    // Written only on success, just as ParseAsText does, so a failed read gives the same text on
    // both paths.
    if (!result->Errored)
        WriteEnd(out, read.Outcome);
    // A read may give no level; then no header or tiles are written.
    if (result->Level) {
        WriteHeader(out, *result->Level);
        for (const Ref<Object>& entry : result->Level->Tiles->Entries())
            WriteTile(out, *As<TRKTile>(entry));
    }
    return out.str();
}

std::string ParseAsText(const std::string& path, std::size_t windowBytes, const KzmLimits& limits)
{
    std::ostringstream out;
    KeepingConsumer consumer;
    KzmOutcome outcome;
    {
        PrintLineCapture lines;
        // The window size must not change the text: whatever windowBytes is, it has to match
        // ReadAsText.
        outcome = ParseKzm(FromUtf8(path), consumer, windowBytes, limits);
        WriteLines(out, lines);
    }
    WriteOutcome(out, outcome.Errored, outcome.HeaderFound, outcome.VersionMatched, outcome.Version,
                 outcome.FailureText);
    // A failed read keeps no level, whatever was handed on before.
    if (!outcome.Errored) {
        WriteEnd(out, outcome);
        // Only reached when nothing failed, the one case in which the consumer keeps a level.
        WriteHeader(out, *consumer.Level);
        out << consumer.Tiles.str();
    }
    return out.str();
}

}  // namespace kzm::fuzz
