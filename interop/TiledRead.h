// What the TMX and TMJ readers share besides the rules of what a field means
// (interop/TiledRules.h): bounded file reading, which syntax a file is in,
// paths relative to the file that names them, and the chain of files being
// read (to tell a loop of references from a deep one).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "interop/TiledMap.h"

namespace kzm::interop {

// A template file as read: the object it gives (its tile's TemplateTileset
// set), or Missing when there is no such file.
struct TiledTemplate {
    bool Missing = false;
    TiledObject Object;
};

struct ReadContext {
    std::vector<std::string> Chain;  // files being read, outermost first
    std::int64_t Cells = 0;          // tile cells read so far, all layers
    std::int64_t ObjectCount = 0;
    std::map<std::string, TiledTemplate> Templates;  // by resolved path, each file read once
    std::vector<TiledTileset> TemplateTilesets;      // become TiledMap::TemplateTilesets

    // Adds cells (or objects) to the running totals, or throws past the bounds.
    void ChargeCells(std::int64_t cells, const std::string& where);
    void ChargeObjects(std::int64_t count, const std::string& where);
};

// The whole file, or TiledError when it is missing, unreadable or larger
// than kMaxTiledFileBytes. what names it in the message ("tileset", "map").
std::string ReadTextFile(const std::string& path, const std::string& what);
// relative resolved against the folder of the file that names it.
std::string ResolvePath(const std::string& from, const std::string& relative);
// "line L, column C" of a byte offset (both from 1).
std::string LineColumn(std::string_view text, std::size_t offset);
// The same for many offsets in one text: its line starts are listed once and
// each offset found by a search among them, so that naming every node of a
// large file costs no more than reading it.
class LineIndex {
public:
    explicit LineIndex(std::string_view text);
    std::string At(std::size_t offset) const;

private:
    std::vector<std::size_t> Starts;  // offsets of each line's first byte
    std::size_t Size;
};
bool HasExtension(const std::string& path, std::string_view extension);
// Which syntax a map or template file is written in: XML by its name
// (xmlExtension), JSON by its name (jsonExtension or .json), and for any
// other name XML when its text starts with '<'.
enum class Syntax { Xml, Json };
Syntax SyntaxOf(const std::string& path, std::string_view text, std::string_view xmlExtension,
                std::string_view jsonExtension);

// The readers of each format. A tileset file is read with the chain of files
// above it; one that names a file already on the chain is a loop.
TiledMap ReadTmx(const std::string& path, const std::string& text, ReadContext& context);
TiledMap ReadTmj(const std::string& path, const std::string& text, ReadContext& context);
// A tileset from its own file (TSX or TSJ by extension), into tileset (whose
// FirstGid the map gave).
void ReadTilesetFile(const std::string& path, TiledTileset& tileset, ReadContext& context);
void ReadTsx(const std::string& path, const std::string& text, TiledTileset& tileset, ReadContext& context);
void ReadTsj(const std::string& path, const std::string& text, TiledTileset& tileset, ReadContext& context);

// Templates: an object naming one starts as the template's object (or as a
// Kind::Template placeholder when the file is missing), and what the object
// says itself wins. A template file is read once, .tx as XML and .tj or
// .json as JSON; one naming a template already on the chain (itself, or a
// loop) is TiledError, as is a broken one.
TiledObject ObjectFromTemplate(const std::string& path, ReadContext& context);
TiledTemplate ReadTx(const std::string& path, const std::string& text, ReadContext& context);
TiledTemplate ReadTj(const std::string& path, const std::string& text, ReadContext& context);

// One chunk of an infinite layer's data, as read.
struct TiledChunk {
    int X = 0, Y = 0, Width = 0, Height = 0;
    std::vector<std::uint32_t> Gids;
};
// Makes an infinite layer's chunks into one rectangle of cells that holds
// them all (empty cells 0); TiledError when that rectangle is larger than a
// layer may hold. No chunks leave the layer empty.
void PlaceChunks(const std::vector<TiledChunk>& chunks, TiledLayer& layer, const std::string& where);
}  // namespace kzm::interop
