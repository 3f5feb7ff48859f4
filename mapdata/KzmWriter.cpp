/*
 * Builds .kzm bytes and writes them to files, either whole or as they come. KzmByteWriter appends
 * little-endian values to its Bytes, each call returning itself so that header, dimensions,
 * tilesets and tiles chain in file order; EncodeKzm chains them for a level and its later
 * sections, then appends the trailing bytes. KzmFileWriter writes the header and the announced
 * tile count at once, then gathers tile records in one block while a one-thread worker writes the
 * other. Finish drains both blocks, appends the additions, and commits only when nothing failed
 * and the count was met.
 */
#include "mapdata/KzmWriter.h"

#include <cstdio>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "core/ByteOrder.h"
#include "mapdata/KzmRecordLayout.h"

namespace kzm {

KzmByteWriter& KzmByteWriter::Raw(std::string_view bytes)
{
    Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

KzmByteWriter& KzmByteWriter::Int32(std::int32_t value)
{
    std::uint8_t bytes[4];
    StoreLittle32(bytes, static_cast<std::uint32_t>(value));
    Bytes.insert(Bytes.end(), std::begin(bytes), std::end(bytes));
    return *this;
}

KzmByteWriter& KzmByteWriter::Float32(float value)
{
    return Int32(BitCast<std::int32_t>(value));
}

KzmByteWriter& KzmByteWriter::Text(const String& text)
{
    // The length goes out first, so a character above U+00FF throws with the length and the
    // earlier characters already appended.
    Int32(static_cast<std::int32_t>(text.size()));
    for (char16_t c : text) {
        if (c > 0xFF)
            throw std::invalid_argument("a character above U+00FF cannot be stored in a map file");
        Bytes.push_back(static_cast<std::uint8_t>(c));
    }
    return *this;
}

KzmByteWriter& KzmByteWriter::Header(const String& version)
{
    Raw("KZM");
    return Text(version);
}

KzmByteWriter& KzmByteWriter::Dimensions(const TRKMapDimensions& d)
{
    Text(d.Name);
    // The order is the parser's: Columns, Rows, TileWidth, TileHeight, LayerCount.
    return Int32(d.Columns).Int32(d.Rows).Int32(d.TileWidth).Int32(d.TileHeight).Int32(d.LayerCount);
}

KzmByteWriter& KzmByteWriter::Tileset(const TRKTileset& t)
{
    Text(t.ImagePath);
    return Int32(t.Id).Int32(t.FrameWidth).Int32(t.FrameHeight);
}

KzmByteWriter& KzmByteWriter::Tile(const TRKTile& t)
{
    const std::size_t end = Bytes.size();
    // StoreKzmTile fills all 64 bytes of the new space, since its sixteen 4-byte fields cover
    // offsets 0 to 63.
    Bytes.resize(end + kKzmTileBytes);
    StoreKzmTile(Bytes.data() + end, t);
    return *this;
}

namespace {

template <class Record, class Write>
void WriteCounted(KzmByteWriter& out, const ObjectList& list, Write write)
{
    // A first pass counts so that the count can precede the records; both passes skip entries of
    // other classes, so three tiles and one other object write 3, then three records.
    std::int32_t count = 0;
    for (const auto& entry : list.Entries())
        count += dynamic_cast<const Record*>(entry.get()) != nullptr;
    out.Int32(count);
    for (const auto& entry : list.Entries())
        if (const auto* record = dynamic_cast<const Record*>(entry.get()))
            write(*record);
}

}  // namespace

KzmByteWriter& KzmByteWriter::Tilesets(const ObjectList& tilesets)
{
    WriteCounted<TRKTileset>(*this, tilesets, [this](const TRKTileset& t) { Tileset(t); });
    return *this;
}

KzmByteWriter& KzmByteWriter::Tiles(const ObjectList& tiles)
{
    // An upper bound: 4 for the count plus 64 per entry, though entries of other classes are not
    // written.
    Bytes.reserve(Bytes.size() + 4 + tiles.Entries().size() * kKzmTileBytes);
    WriteCounted<TRKTile>(*this, tiles, [this](const TRKTile& t) { Tile(t); });
    return *this;
}

std::vector<std::uint8_t> EncodeKzm(const TRKLevel& level, const KzmExtras& extras)
{
    KzmByteWriter out;
    out.Header().Dimensions(*level.Dimensions).Tilesets(*level.Tilesets).Tiles(*level.Tiles);
    for (const auto& section : extras.Sections)
        out.Header().Tiles(*section);
    out.Bytes.insert(out.Bytes.end(), extras.Trailing.begin(), extras.Trailing.end());
    return std::move(out.Bytes);
}

bool WriteBytesFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    ReplacingFile out(path);
    std::string error;
    // Short-circuit: no handle skips the write and a short write skips Commit, so the name is
    // replaced only when every byte went out.
    return out.Handle() && std::fwrite(bytes.data(), 1, bytes.size(), out.Handle()) == bytes.size() &&
           out.Commit(error);
}

bool WriteKzmFile(const std::filesystem::path& path, const TRKLevel& level, const KzmExtras& extras)
{
    return WriteBytesFile(path, EncodeKzm(level, extras));
}

namespace {

// Bytes gathered before they go to the file: a whole number of tiles.
constexpr std::size_t kFlushBytes = std::size_t{1} << 20;
static_assert(kFlushBytes % kKzmTileBytes == 0);

}  // namespace

KzmFileWriter::KzmFileWriter(const std::filesystem::path& path, const TRKLevel& level, std::int32_t tileCount,
                             WrittenHook written)
    : Out(path), OnWritten(std::move(written)), Announced(tileCount)
{
    KzmByteWriter header;
    // The count is written now; the tiles themselves come later through Tile.
    header.Header().Dimensions(*level.Dimensions).Tilesets(*level.Tilesets).Int32(tileCount);
    Failed = Out.Handle() == nullptr ||
             std::fwrite(header.Bytes.data(), 1, header.Bytes.size(), Out.Handle()) != header.Bytes.size();
    // Left unzeroed (new without braces): every byte is a tile's before it
    // is written.
    Gathered.Bytes.reset(new std::uint8_t[kFlushBytes]);
    Chunk.Bytes.reset(new std::uint8_t[kFlushBytes]);
}

void KzmFileWriter::Tile(const TRKTile& tile)
{
    // No bounds check is needed: kFlushBytes is a multiple of 64, so Size reaches it exactly,
    // after 16384 tiles, and Flush empties the block.
    StoreKzmTile(Gathered.Bytes.get() + Gathered.Size, tile);
    Gathered.Size += kKzmTileBytes;
    ++Written;
    if (Gathered.Size == kFlushBytes)
        Flush();
}

void KzmFileWriter::Flush()
{
    // A map of millions of tiles is mostly the file's write: the bytes go
    // out on the writer's thread while the next are gathered, in order.
    FinishWriting();
    // The previous write has ended, so the worker no longer reads Chunk; swapping hands it the new
    // bytes without a copy.
    std::swap(Chunk, Gathered);
    Gathered.Size = 0;
    if (Failed || Chunk.Size == 0)
        return;
    Writing = Writer.Submit([this] { return WriteChunk(); });
}

void KzmFileWriter::FinishWriting()
{
    // get() both waits and consumes the future, so a later call finds it invalid and returns at
    // once.
    if (Writing.valid() && !Writing.get())
        Failed = true;
}

bool KzmFileWriter::WriteChunk()
{
    if (std::fwrite(Chunk.Bytes.get(), 1, Chunk.Size, Out.Handle()) != Chunk.Size)
        return false;
    Unreported += static_cast<std::int64_t>(Chunk.Size);
    // With full 1 MiB chunks, the hook runs after every eighth one.
    if (OnWritten && Unreported >= kWrittenBytes) {
        OnWritten(Out.Handle());
        Unreported = 0;
    }
    return true;
}

void KzmFileWriter::Additions(const KzmAdditions& additions)
{
    Trailing = EncodeKzmAdditions(additions);
}

bool KzmFileWriter::Finish()
{
    // Flush sends the partly filled last block; FinishWriting then waits for it, Flush having
    // already waited for the one before.
    Flush();
    FinishWriting();
    // The additions go after the last tile, where the reader stops.
    if (!Failed && !Trailing.empty())
        Failed = std::fwrite(Trailing.data(), 1, Trailing.size(), Out.Handle()) != Trailing.size();
    std::string error;
    // A count not met leaves a file the reader would misread: never renamed.
    return !Failed && Written == Announced && Out.Commit(error);
}

}  // namespace kzm
