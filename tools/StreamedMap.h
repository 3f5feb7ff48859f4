// A map that a tool looks at once, streamed from its file: its dimensions and
// tilesets are kept as records, its tiles are handed on one at a time and
// never held, so the tool's memory does not grow with the map.
//
// The parse is the reader's own (mapdata/KzmParser.h): the same records, the
// same outcome and the same lines as TKZMReader::Read, which the test bed
// would use on the same file.
#pragma once

#include <functional>
#include <string>

#include "mapdata/KzmParser.h"

namespace kzm::tool {

using TileVisit = std::function<void(const TRKTile& tile)>;

class StreamedMap {
public:
    // Parses the whole file once, printing the system's lines: dimensions and
    // tilesets into Level, each tile to visit when there is one. tilesetsDone
    // runs when the first section's tileset table is complete, before its
    // tiles; after the parse when no header matched.
    explicit StreamedMap(std::string path, const TileVisit& visit = {},
                         const std::function<void(TRKLevel&)>& tilesetsDone = {});

    const std::string& Path() const { return MapPath; }
    const KzmOutcome& Outcome() const { return Result; }
    bool Errored() const { return Result.Errored; }
    // The dimensions and tilesets, as the reader's level has them, without
    // tiles. After a failed parse, whatever was read before the failure.
    TRKLevel& Level() const { return *HeaderLevel; }

    // Walks every tile of the file again, in file order, without printing.
    // False when this parse does not end as the first one did (the file has
    // changed since).
    [[nodiscard]] bool Walk(const TileVisit& visit) const;

private:
    std::string MapPath;
    Ref<TRKLevel> HeaderLevel;
    KzmOutcome Result;
};

}  // namespace kzm::tool
