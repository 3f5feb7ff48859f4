// The one parser of the .kzm format, under TKZMReader::Read and under every
// tool that looks at a map once.
//
// It walks a file's sections and records and hands each dimensions record,
// tileset and tile to a consumer, in file order. Every rule of the read is
// decided here and nowhere else: which header matches, where reading stops,
// the records that lie past the end of the data and the allowance that pays
// for them, the file size accepted, which failures end the read, and the
// lines "Initialized KZM header" and "It errored". A consumer only keeps
// what it wants of what it is handed.
//
// The bytes come either from one copy of the whole file, as the test bed's
// reader takes them, or through a window of a fixed size moved along the
// file, so that a tool's memory does not grow with the map. Both give the
// same records, the same outcome and the same lines; a differential test and
// the reader's fuzz target hold them together.
//
// Error policy: ParseKzm never raises. A failure inside it, the consumer's
// own included (memory running out while it keeps records), ends the parse:
// the outcome says Errored with the reason, and "It errored" is printed.
// Data that ends early is no failure: missing bytes read as zeros.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Object.h"
#include "core/String.h"
#include "mapdata/KzmRecordLayout.h"
#include "mapdata/TRKLevel.h"

namespace kzm {

// What the data of a map may cost a parse, whatever it is parsed for. The
// program parses with the defaults; tests and fuzz targets give their own.
struct KzmLimits {
    // The largest file parsed: the test bed's read copies it whole.
    static constexpr std::int64_t MaxFileBytes = std::int64_t{1} << 30;
    static constexpr std::int64_t TileCost = 128;
    static constexpr std::int64_t TilesetCost = 160;
    static constexpr std::int64_t CharacterCost = 3;  // the byte read and the character kept
    // What records past the end of the data may cost in all: enough for a
    // million phantom tiles, at about what a tile costs in memory with its
    // list entry. The fuzz targets lower it to keep their executions fast.
    std::int64_t PhantomAllowance = std::int64_t{160} << 20;
};

// Receives a map's records in file order. The calls of one parse: at most
// once Dimensions, then that section's Tilesets and TilesetsDone; for each
// tile list, TileList and then BeginTile and EndTile around each of its
// records. Nothing follows a failure.
class KzmConsumer {
public:
    virtual ~KzmConsumer() = default;
    // The first section's dimensions, SourcePath set to the path parsed.
    virtual void Dimensions(Ref<TRKMapDimensions> dimensions) = 0;
    virtual void Tileset(Ref<TRKTileset> tileset) = 0;
    // The first section's tileset table is complete; its tiles come next.
    virtual void TilesetsDone() {}
    // A tile list that announces count records (0 or less: none follows).
    // Called once the allowance has accepted the announcement.
    virtual void TileList(std::int32_t count) { (void)count; }
    // The record the next tile's 16 stored values are written into (PropA
    // is not stored and not touched); EndTile then hands it over.
    virtual TRKTile& BeginTile() = 0;
    virtual void EndTile() = 0;
};

// Keeps the dimensions and the tilesets in Level, as the reader does, and
// hands each tile to Tile without keeping it.
class KzmLevelHeader : public KzmConsumer {
public:
    Ref<TRKLevel> Level = std::make_shared<TRKLevel>();

    void Dimensions(Ref<TRKMapDimensions> dimensions) override { Level->SetDimensions(std::move(dimensions)); }
    void Tileset(Ref<TRKTileset> tileset) override { Level->AddTileset(std::move(tileset)); }
    TRKTile& BeginTile() override { return Scratch; }
    void EndTile() override { Tile(Scratch); }
    // The tile is good until the next one is parsed.
    virtual void Tile(const TRKTile& tile) { (void)tile; }

private:
    TRKTile Scratch;
};

// How a parse went: the read result's flags, as Read would store them.
struct KzmOutcome {
    std::uint8_t HeaderFound = 0;
    std::uint8_t VersionMatched = 0;
    String Version;
    bool Errored = false;
    String FailureText;  // why it failed, for the person who gave the file
    // Where the sections end: the offset of the header that did not match
    // and ended the read, or the data's length when the data ended it. The
    // project's additions (mapdata/KzmAdditions.h) begin there.
    std::int64_t SectionsEnd = 0;
    // The data ended inside a section whose header matched: some value of
    // it (a count, a string, a record the section announced) was read as
    // zeros. No failure, as the format says; a caller that wants whole maps
    // only (the game kit's load) refuses such a file.
    bool EndedEarly = false;
};

// A window of this many bytes moves along the file; 0 copies the whole file
// into memory first, as the test bed's reader does.
constexpr std::size_t kWholeFile = 0;
constexpr std::size_t kKzmWindowBytes = std::size_t{1} << 20;
// The smallest window: a tile record must fit in it.
constexpr std::size_t kMinKzmWindowBytes = kKzmTileBytes;

// Parses the file at path (used unchanged as the SourcePath) into consumer.
// A window below kMinKzmWindowBytes is taken as that.
[[nodiscard]] KzmOutcome ParseKzm(const String& path, KzmConsumer& consumer, std::size_t windowBytes = kKzmWindowBytes,
                                  const KzmLimits& limits = {});

}  // namespace kzm
