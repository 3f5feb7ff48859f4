// Writes levels in the .kzm layout the reader reads.
//
// The system itself never writes maps; the `kzm` tool and the tests do. The
// byte-level builder also lets tests write files that break the layout on
// purpose (a count with too few records, a second header, trailing bytes).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ReplacingFile.h"
#include "core/String.h"
#include "core/WorkerPool.h"
#include "mapdata/KzmAdditions.h"
#include "mapdata/TRKLevel.h"

namespace kzm {

class KzmByteWriter {
public:
    std::vector<std::uint8_t> Bytes;

    KzmByteWriter& Raw(std::string_view bytes);
    KzmByteWriter& Int32(std::int32_t value);
    KzmByteWriter& Float32(float value);
    // A length, then one byte per character. Characters above U+00FF have no
    // byte in the format: they make the writer throw std::invalid_argument.
    KzmByteWriter& Text(const String& text);
    // "KZM" and the version string.
    KzmByteWriter& Header(const String& version = u"1.0.0");
    KzmByteWriter& Dimensions(const TRKMapDimensions& dimensions);
    KzmByteWriter& Tileset(const TRKTileset& tileset);
    KzmByteWriter& Tile(const TRKTile& tile);
    // A count, then every element of the list of that record class (elements
    // of other classes are left out and not counted).
    KzmByteWriter& Tilesets(const ObjectList& tilesets);
    KzmByteWriter& Tiles(const ObjectList& tiles);
};

struct KzmExtras {
    std::vector<Ref<ObjectList>> Sections;  // tile lists of later sections, in order
    std::vector<std::uint8_t> Trailing;     // raw bytes after the last section
};

// A .kzm file written as it goes: the level's header, dimensions and
// tilesets, then a count of tiles and exactly that many tiles handed in one
// by one (the level's own tile list is left out). For maps too large to hold
// as records first; the bytes are those WriteKzmFile writes for the same
// tiles. The file takes its name only when Finish succeeds: until then, and
// after a failure, whatever had the name is untouched.
class KzmFileWriter {
public:
    // Called with the open file after every kWrittenBytes written, for a
    // caller that has the system start writing them to disk as they come.
    using WrittenHook = std::function<void(std::FILE* file)>;
    static constexpr std::int64_t kWrittenBytes = std::int64_t{8} << 20;

    // Throws like Text for an unwritable name, leaving nothing behind.
    KzmFileWriter(const std::filesystem::path& path, const TRKLevel& level, std::int32_t tileCount,
                  WrittenHook written = {});
    KzmFileWriter(const KzmFileWriter&) = delete;
    KzmFileWriter& operator=(const KzmFileWriter&) = delete;

    void Tile(const TRKTile& tile);
    // The project's additions, written after the last tile when the file is
    // finished; none by default.
    void Additions(const KzmAdditions& additions);
    // False when the file could not be written or the tiles handed in were
    // not the count announced.
    [[nodiscard]] bool Finish();

private:
    // Hands the bytes gathered to be written while the next are gathered.
    void Flush();
    // Waits for the bytes handed over last to be written.
    void FinishWriting();
    bool WriteChunk();

    // Tile records gathered, or being written by the writer's thread.
    struct Block {
        std::unique_ptr<std::uint8_t[]> Bytes;
        std::size_t Size = 0;
    };

    ReplacingFile Out;
    Block Gathered;
    Block Chunk;
    WrittenHook OnWritten;
    std::int64_t Unreported = 0;         // bytes written since the hook last ran
    std::future<bool> Writing;           // Chunk's write, while it is under way
    std::vector<std::uint8_t> Trailing;  // the additions' bytes
    std::int64_t Announced = 0;
    std::int64_t Written = 0;
    bool Failed = false;
    // The one thread that writes Chunk. Declared last: a write under way
    // ends before what it uses goes.
    WorkerPool Writer{1};
};

std::vector<std::uint8_t> EncodeKzm(const TRKLevel& level, const KzmExtras& extras = {});
// False when the file cannot be written, with whatever had the name
// untouched. Throws like Text for an unwritable name.
[[nodiscard]] bool WriteKzmFile(const std::filesystem::path& path, const TRKLevel& level, const KzmExtras& extras = {});
[[nodiscard]] bool WriteBytesFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace kzm
