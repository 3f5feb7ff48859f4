/*
 * Reads a Tiled map and the tileset and template files it names, with bounds on file size, cell
 * and object counts, and reference depth. ReadTiledMap creates one ReadContext for the whole read.
 * Its Chain lists the files open above the current one: ReadTilesetFile and ObjectFromTemplate
 * check each new path against it, push the path while the nested reader runs, and pop it
 * afterwards. The same context keeps running totals of cells and objects across every file, and
 * caches templates by resolved path so each is read once. At the end, the tilesets are sorted by
 * first gid.
 */
#include "interop/TiledRead.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/WholeFile.h"

namespace kzm::interop {

const std::string* FindProperty(const Properties& properties, const std::string& name)
{
    const MapProperty* property = FindMapProperty(properties, name);
    return property ? &property->Value : nullptr;
}

void ReadContext::ChargeCells(std::int64_t cells, const std::string& where)
{
    // The total grows before the check, so after a throw it stays past the bound. This batch alone
    // is held to kMaxLayerCells, and the running total to kMaxMapCells.
    Cells += cells;
    if (cells > kMaxLayerCells || Cells > kMaxMapCells)
        throw TiledError(where + ": too many tile cells (a layer may hold " + std::to_string(kMaxLayerCells) +
                         ", a map " + std::to_string(kMaxMapCells) + ")");
}

void ReadContext::ChargeObjects(std::int64_t count, const std::string& where)
{
    ObjectCount += count;
    if (ObjectCount > kMaxObjects)
        throw TiledError(where + ": more than " + std::to_string(kMaxObjects) + " objects in the map");
}

void PlaceChunks(const std::vector<TiledChunk>& chunks, TiledLayer& layer, const std::string& where)
{
    if (chunks.empty())
        return;
    // The bounding rectangle starts at the first chunk; right and bottom are exclusive edges.
    // Example: 16 x 16 chunks at (-16, 0) and (0, 16) give left -16, top 0, right 16, bottom 32,
    // which is a 32 x 32 layer.
    std::int64_t left = chunks[0].X, top = chunks[0].Y, right = left, bottom = top;
    for (const TiledChunk& chunk : chunks) {
        left = std::min<std::int64_t>(left, chunk.X), top = std::min<std::int64_t>(top, chunk.Y);
        // X + Width is summed in 64 bits, so it cannot overflow int.
        right = std::max<std::int64_t>(right, std::int64_t{chunk.X} + chunk.Width);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{chunk.Y} + chunk.Height);
    }
    // The area is checked before the casts below narrow the edges and sizes to int.
    if ((right - left) * (bottom - top) > kMaxLayerCells)
        throw TiledError(where + ": the chunks span " + std::to_string(right - left) + " x " +
                         std::to_string(bottom - top) + " cells, more than a layer may hold");
    layer.CellX = static_cast<int>(left);
    layer.CellY = static_cast<int>(top);
    layer.Columns = static_cast<int>(right - left);
    layer.Rows = static_cast<int>(bottom - top);
    // Cells that no chunk covers stay 0 (no tile). Each chunk row is then copied to layer row
    // chunk.Y - top + y at column chunk.X - left. In the example, the second chunk's first row
    // lands at row 16, column 16. Where chunks overlap, the later one overwrites the earlier.
    layer.Gids.assign(static_cast<std::size_t>(layer.Columns) * layer.Rows, 0);
    for (const TiledChunk& chunk : chunks)
        for (int y = 0; y < chunk.Height; ++y)
            std::copy_n(chunk.Gids.begin() + static_cast<std::ptrdiff_t>(y) * chunk.Width, chunk.Width,
                        layer.Gids.begin() + static_cast<std::ptrdiff_t>(chunk.Y - top + y) * layer.Columns +
                            (chunk.X - left));
}

std::string ReadTextFile(const std::string& path, const std::string& what)
{
    WholeFile file = ReadWholeFile<std::string>(path, kMaxTiledFileBytes);
    const std::string failed =
        "cannot read " + what + " " + path + ": " + FileProblemText(file.Problem, kMaxTiledFileBytes);
    // A missing file throws TiledMissingFile, which carries the path. Any other problem throws a
    // plain TiledError with the same message.
    if (file.Problem == FileProblem::Missing)
        throw TiledMissingFile(failed, path);
    if (!file)
        throw TiledError(failed);
    return std::move(file.Data);
}

std::string ResolvePath(const std::string& from, const std::string& relative)
{
    // An absolute path is only normalised. A relative one is joined to the folder of from, so
    // "../a.tsx" named in "maps/m.tmx" becomes "a.tsx".
    const std::filesystem::path target(relative);
    if (target.is_absolute())
        return target.lexically_normal().string();
    return (std::filesystem::path(from).parent_path() / target).lexically_normal().string();
}

std::string LineColumn(std::string_view text, std::size_t offset)
{
    return LineIndex(text).At(offset);
}

// Starts begins with 0 for the first line, and each newline adds the offset just after it. A text
// ending in a newline therefore has a last, empty line.
LineIndex::LineIndex(std::string_view text) : Starts{0}, Size(text.size())
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            Starts.push_back(i + 1);
}

std::string LineIndex::At(std::size_t offset) const
{
    offset = std::min(offset, Size);
    // The last line that starts at or before the offset.
    const auto line = std::upper_bound(Starts.begin(), Starts.end(), offset) - 1;
    return "line " + std::to_string(line - Starts.begin() + 1) + ", column " + std::to_string(offset - *line + 1);
}

bool HasExtension(const std::string& path, std::string_view extension)
{
    // The extension is lowercased before comparing, so ".TMX" matches. The expected extension must
    // be passed lowercase and with its dot.
    std::string actual = std::filesystem::path(path).extension().string();
    std::transform(actual.begin(), actual.end(), actual.begin(), [](unsigned char c) { return std::tolower(c); });
    return actual == extension;
}

Syntax SyntaxOf(const std::string& path, std::string_view text, std::string_view xmlExtension,
                std::string_view jsonExtension)
{
    // The name decides first, XML before JSON. Only for other names is the text examined, and a
    // text that is empty or all whitespace counts as JSON.
    if (HasExtension(path, xmlExtension))
        return Syntax::Xml;
    if (HasExtension(path, jsonExtension) || HasExtension(path, ".json"))
        return Syntax::Json;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '<' ? Syntax::Xml : Syntax::Json;
}

bool HasMapExtension(const std::string& path)
{
    return HasExtension(path, ".tmx") || HasExtension(path, ".tmj") || HasExtension(path, ".json");
}

namespace {

// Before reading a file that another names: a loop or too deep a chain is an error.
void CheckReference(const std::string& path, const ReadContext& context)
{
    if (std::find(context.Chain.begin(), context.Chain.end(), path) != context.Chain.end()) {
        std::string chain;
        for (const std::string& file : context.Chain)
            chain += file + " -> ";
        throw TiledError("external references form a loop: " + chain + path);
    }
    // The path is not yet on the chain. With kMaxReferenceDepth at N, it is refused once N + 1
    // files are already open above it.
    if (static_cast<int>(context.Chain.size()) > kMaxReferenceDepth)
        throw TiledError(path + ": external references nested more than " + std::to_string(kMaxReferenceDepth) +
                         " deep");
}

}  // namespace

void ReadTilesetFile(const std::string& path, TiledTileset& tileset, ReadContext& context)
{
    // The chain is checked before reading, and the path is pushed only after its text is read.
    // Unlike maps and templates, a tileset's syntax comes from its extension alone: anything but
    // .tsj or .json is read as TSX.
    CheckReference(path, context);
    const std::string text = ReadTextFile(path, "tileset");
    context.Chain.push_back(path);
    tileset.File = path;
    if (HasExtension(path, ".tsj") || HasExtension(path, ".json"))
        ReadTsj(path, text, tileset, context);
    else
        ReadTsx(path, text, tileset, context);
    context.Chain.pop_back();
}

TiledObject ObjectFromTemplate(const std::string& path, ReadContext& context)
{
    auto found = context.Templates.find(path);
    if (found == context.Templates.end()) {
        CheckReference(path, context);
        TiledTemplate read;
        std::error_code error;
        // exists with an error_code returns false when the check itself fails, so such a path also
        // becomes a cached Missing placeholder rather than an error.
        if (!std::filesystem::exists(path, error)) {
            read.Missing = true;
        } else {
            const std::string text = ReadTextFile(path, "template");
            context.Chain.push_back(path);
            read = SyntaxOf(path, text, ".tx", ".tj") == Syntax::Xml ? ReadTx(path, text, context)
                                                                     : ReadTj(path, text, context);
            context.Chain.pop_back();
        }
        found = context.Templates.emplace(path, std::move(read)).first;
    }
    TiledObject object;
    // A missing template yields an object of Kind::Template with its other fields at their
    // defaults. Either way, Template records the path.
    if (found->second.Missing)
        object.Type = TiledObject::Kind::Template;
    else
        object = found->second.Object;
    object.Template = path;
    return object;
}

TiledMap ReadTiledMap(const std::string& path)
{
    ReadContext context;
    const std::string text = ReadTextFile(path, "map");
    // The root map stays on the chain, so a tileset or template that names this map is seen as a
    // loop. The context is discarded on return, so the path is never popped.
    context.Chain.push_back(path);
    TiledMap map = SyntaxOf(path, text, ".tmx", ".tmj") == Syntax::Xml ? ReadTmx(path, text, context)
                                                                       : ReadTmj(path, text, context);
    map.File = path;
    map.TemplateTilesets = std::move(context.TemplateTilesets);
    // A stable sort keeps the file order of tilesets that share a first gid.
    std::stable_sort(map.Tilesets.begin(), map.Tilesets.end(),
                     [](const TiledTileset& a, const TiledTileset& b) { return a.FirstGid < b.FirstGid; });
    return map;
}

}  // namespace kzm::interop
