// A Tiled world (.world): maps placed side by side, each an ordinary map
// file, read into the list of its placements for the import to join into
// one level (interop/TiledImport.h).
//
// A world is JSON: a "maps" list of file names with the pixel position of
// each map's top-left corner, and "patterns" that place every file beside
// the world whose name a regular expression matches, at its two captured
// numbers times the pattern's multipliers plus its offsets. The placements
// come as Tiled lists them: the listed maps in their order, then each
// pattern's matches by file name (ignoring case). What Tiled takes as 0
// (a position that is not a whole number) or skips (a pattern that is not a
// valid expression, does not capture exactly two numbers or multiplies by
// 0) is taken or skipped the same way; a skipped pattern is said in Notes.
// So is one that RE2 does not read (a back reference, look-around: what
// only a backtracking engine matches).
//
// A world file may come from anyone. Its patterns are matched by RE2, which
// takes time linear in the file name and never recurses on it, and the
// number of patterns, their length, the files looked at, the maps placed and
// how far they are placed are bounded: past a bound the world is refused
// with TiledError before any map is read. Whether a placed map exists is for
// the import to see.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzm::interop {

// The most maps one world places, and its patterns.
constexpr int kMaxWorldMaps = 1024;
constexpr int kMaxWorldPatterns = 16;
// The longest pattern, in bytes, and the most memory RE2 may give one.
constexpr std::size_t kMaxPatternLength = 1024;
constexpr std::int64_t kMaxPatternMemory = std::int64_t{1} << 20;
// The most entries of the world's folder looked at for its patterns.
constexpr int kMaxWorldFolderFiles = 16384;
// How far from the world's origin a map may be placed, either way, and the
// largest world: its maps' pictures together, in pixels either way, and the
// tile cells of all its maps.
constexpr std::int64_t kMaxWorldReach = std::int64_t{1} << 28;
constexpr std::int64_t kMaxWorldSide = std::int64_t{1} << 24;
constexpr std::int64_t kMaxWorldCells = std::int64_t{1} << 27;

struct TiledWorld {
    struct Placement {
        std::string Path;    // resolved against the world's folder
        std::int64_t X = 0;  // world pixels of the map's origin
        std::int64_t Y = 0;
    };
    std::string File;
    std::vector<Placement> Maps;     // in the order Tiled draws them
    std::vector<std::string> Notes;  // patterns skipped, one line each
};

// TiledError: the file unreadable or not JSON, past a bound above (a
// pattern too complex for RE2's memory bound among them), the folder
// unlistable.
TiledWorld ReadTiledWorld(const std::string& path);
// True for the name a world is saved under: .world.
bool HasWorldExtension(const std::string& path);

}  // namespace kzm::interop
