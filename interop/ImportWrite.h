// An import written to a folder as `kzm import` leaves it, so that the tools
// and the viewer page open what every import makes in the same way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "interop/TiledImport.h"
#include "mapdata/KzmWriter.h"

namespace kzm::interop {

struct ImportWriting {
    // Handed on to the map's writer (KzmFileWriter::WrittenHook).
    KzmFileWriter::WrittenHook Written{};
    // Told the tiles written so far, every kTilesPerUpdate of them.
    std::function<void(std::int64_t written)> Progress{};
    static constexpr std::int64_t kTilesPerUpdate = 1 << 16;
};

// Writes folder/NewWorld.kzm with its additions, and each atlas as
// folder/resource0.png and on, creating folder when it is missing. Numbered
// pictures an earlier import left past this one's are removed: the tools
// attach every one beside the map, and they would go to tilesets this map
// does not have. Returns the map's path; throws TiledError naming what could
// not be written.
std::filesystem::path WriteImport(const ImportResult& result, const std::filesystem::path& folder,
                                  const ImportWriting& writing = {});

}  // namespace kzm::interop
