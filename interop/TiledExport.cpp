#include "interop/TiledExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <type_traits>

#include "core/ReplacingFile.h"
#include "core/ShortestText.h"
#include "core/WholeFile.h"
#include "image/Image.h"
#include "interop/LayerStack.h"
#include "interop/TiledRead.h"
#include "interop/TiledWrite.h"
#include "render/TileFate.h"

namespace kzm::interop {

namespace {

struct TilesetOut {
    std::uint32_t FirstGid = 0;
    std::int32_t FrameCount = 0;
    std::int32_t FrameWidth = 0, FrameHeight = 0;
    std::size_t Tiled = 0;  // its place among the map's Tiled tilesets
};

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    WholeFile file = ReadWholeFile(path, kMaxImageFileBytes);
    if (!file)
        throw TiledError("cannot read picture " + path + ": " + FileProblemText(file.Problem, kMaxImageFileBytes));
    return std::move(file.Data);
}

}  // namespace

namespace {

// A walk hands each tile on and lets nothing escape the parse beneath it:
// what a visit throws is kept and thrown once the walk is over.
void WalkAll(const ExportTileWalk& walk, const ExportTileVisit& visit)
{
    std::exception_ptr failure;
    const bool complete = walk([&](const TRKTile& tile) {
        if (failure)
            return;
        try {
            visit(tile);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    if (!complete)
        throw TiledError("the map's tiles could not be read again: the file changed while it was exported");
}

// What becomes of a tile: kept, or why it is left out.
enum class Fate { Kept, Unseen, Unknown, Unscaled };

// The steps of an export, over the state they share.
class Exporter {
public:
    Exporter(TRKLevel& level, const std::vector<ExportPicture>& pictures, const std::string& outPath,
             ExportTileWalk walk, const TileAnimations* animations)
        : Level(level),
          Pictures(pictures),
          OutPath(outPath),
          Walk(std::move(walk)),
          Animations(animations),
          Tilesets(*level.GetTilesets()),
          LayerCount(level.GetDimensions()->LayerCount)
    {}

    ExportResult Run()
    {
        FrameMap();
        AddTilesets();
        AddAnimations();
        SortTiles();
        std::int64_t cellBudget = kMaxMapCells;
        for (const std::int32_t number : KeptLayers)
            StackLayer(number, cellBudget);
        ReportSkipped();
        return std::move(Result);
    }

private:
    TRKLevel& Level;
    const std::vector<ExportPicture>& Pictures;
    const std::string& OutPath;
    ExportTileWalk Walk;
    const TileAnimations* Animations;
    const TilesetIndex Tilesets;  // the first of each Id, as the engine finds them
    const std::int32_t LayerCount;
    ExportResult Result;
    std::map<std::int32_t, TilesetOut> Exported;  // by Id: those with a picture to draw from
    std::set<std::int32_t> KeptLayers;
    std::int64_t Unknown = 0, Unseen = 0, Unscaled = 0;
    std::int64_t UnknownAnimations = 0, AnimationsBeyond = 0;
    std::uint32_t NextGid = 1;

    void FrameMap();
    void AddTilesets();
    // The Tiled tileset of one .kzm tileset and its picture; none when the
    // picture has no whole frame.
    void AddTileset(const TRKTileset& tileset, const std::string& picture);
    // Each animation as its still frame's tile in the exported tileset of
    // its Id; counted and left out when that tileset or a frame is missing.
    void AddAnimations();
    Fate FateOf(const TRKTile& tile) const;
    void SortTiles();
    void StackLayer(std::int32_t number, std::int64_t& cellBudget);
    bool OnGrid(const TRKTile& tile, const TilesetOut& tileset) const;
    void AddLayers(std::int32_t number, LayerStack& stack);
    void ReportSkipped();
};

void Exporter::FrameMap()
{
    TiledMap& map = Result.Map;
    const TRKMapDimensions& dimensions = *Level.GetDimensions();
    map.Width = std::max(1, dimensions.Columns);
    map.Height = std::max(1, dimensions.Rows);
    map.TileWidth = dimensions.TileWidth;
    map.TileHeight = dimensions.TileHeight;
    if (map.TileWidth < 1 || map.TileWidth > kMaxTileSide || map.TileHeight < 1 || map.TileHeight > kMaxTileSide)
        throw TiledError("a tile size of " + std::to_string(map.TileWidth) + " x " + std::to_string(map.TileHeight) +
                         " cannot be a Tiled map's (1 to " + std::to_string(kMaxTileSide) + ")");
    if (std::int64_t{map.Width} * map.Height > kMaxLayerCells)
        throw TiledError("a grid of " + std::to_string(map.Width) + " x " + std::to_string(map.Height) +
                         " cells is larger than the " + std::to_string(kMaxLayerCells) + " cells a layer may hold");
    map.Props.emplace_back("Name", ToUtf8(dimensions.Name));
    map.Props.emplace_back("LayerCount", std::to_string(dimensions.LayerCount));
}

void Exporter::AddTilesets()
{
    // The tilesets the engine would use, in list order: the first of each
    // Id, with a picture.
    std::set<std::int32_t> seen;
    for (const Ref<Object>& entry : Level.GetTilesets()->Entries()) {
        const TRKTileset* tileset = As<TRKTileset>(entry);
        if (!tileset || !seen.insert(tileset->Id).second)
            continue;
        const auto picture = std::find_if(Pictures.begin(), Pictures.end(),
                                          [&](const ExportPicture& p) { return p.TilesetId == tileset->Id; });
        if (picture == Pictures.end() || tileset->FrameWidth < 1 || tileset->FrameHeight < 1 ||
            tileset->FrameWidth > kMaxTileSide || tileset->FrameHeight > kMaxTileSide)
            continue;
        AddTileset(*tileset, picture->Path);
    }
}

void Exporter::AddTileset(const TRKTileset& tileset, const std::string& picture)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(picture);
    const Ref<Image> plain = DecodeImage(bytes, 0);
    if (!plain)
        throw TiledError("cannot read picture " + picture + ": " + WhyUndecodable(bytes));
    // Masking changes a picture only where it has no alpha of its own.
    const Ref<Image> masked = DecodeImage(bytes, kImageMasked);
    bool maskChanges = false;
    for (std::size_t i = 3; i < plain->Pixels.size() && !maskChanges; i += 4)
        maskChanges = plain->Pixels[i] != masked->Pixels[i];
    TilesetOut out;
    out.FrameWidth = tileset.FrameWidth;
    out.FrameHeight = tileset.FrameHeight;
    const int columns = plain->Width / tileset.FrameWidth;
    out.FrameCount = columns * (plain->Height / tileset.FrameHeight);
    if (out.FrameCount == 0)
        return;
    out.FirstGid = NextGid;
    NextGid += static_cast<std::uint32_t>(out.FrameCount);
    TiledTileset tiled;
    tiled.FirstGid = out.FirstGid;
    tiled.Name = "tileset" + std::to_string(tileset.Id);
    tiled.TileWidth = tileset.FrameWidth;
    tiled.TileHeight = tileset.FrameHeight;
    tiled.TileCount = out.FrameCount;
    tiled.Columns = columns;
    TiledImage image;
    // The picture is copied as it is, so it keeps its own format's suffix:
    // a JPEG given for a tileset must not arrive under a .png name.
    std::string suffix = std::filesystem::path(picture).extension().string();
    if (suffix.empty())
        suffix = ".png";
    image.Path = std::filesystem::path(OutPath).stem().string() + "-tileset" + std::to_string(tileset.Id) + suffix;
    image.Width = plain->Width;
    image.Height = plain->Height;
    if (maskChanges)
        image.Trans = 0;
    tiled.Image = image;
    Result.Copies.emplace_back(picture, image.Path);
    out.Tiled = Result.Map.Tilesets.size();
    Result.Map.Tilesets.push_back(std::move(tiled));
    Exported.emplace(tileset.Id, out);
}

void Exporter::AddAnimations()
{
    if (!Animations)
        return;
    for (const TileAnimation& animation : Animations->All()) {
        const auto exported = Exported.find(animation.TilesetId);
        if (exported == Exported.end()) {
            ++UnknownAnimations;
            continue;
        }
        const std::int32_t frames = exported->second.FrameCount;
        const auto inside = [frames](std::int32_t frame) { return frame >= 0 && frame < frames; };
        if (!inside(animation.Frame) ||
            !std::all_of(animation.Frames.begin(), animation.Frames.end(),
                         [&](const AnimationFrame& frame) { return inside(frame.Frame); })) {
            ++AnimationsBeyond;
            continue;
        }
        TiledTile tile;
        tile.Id = animation.Frame;
        for (const AnimationFrame& frame : animation.Frames)
            tile.Animation.push_back({frame.Frame, frame.DurationMs});
        Result.Map.Tilesets[exported->second.Tiled].Tiles.push_back(std::move(tile));
    }
    // The table holds one animation for a still; Tiled lists tiles by id.
    for (TiledTileset& tiled : Result.Map.Tilesets)
        std::sort(tiled.Tiles.begin(), tiled.Tiles.end(),
                  [](const TiledTile& a, const TiledTile& b) { return a.Id < b.Id; });
}

Fate Exporter::FateOf(const TRKTile& tile) const
{
    // The engine's rule, with the exported pictures as the tilesets' images.
    const auto exported = Exported.find(tile.TilesetId);
    const bool drawable = exported != Exported.end();
    const TileFaults faults =
        FaultsOf(tile, LayerCount,
                 {Tilesets.Find(tile.TilesetId) != nullptr, drawable, drawable ? exported->second.FrameCount : 0});
    if (faults.Has(TileFault::LayerBelowZero) || faults.Has(TileFault::LayerAtOrAboveCount))
        return Fate::Unseen;
    if (faults.NeverDrawn())
        return Fate::Unknown;
    if (faults.Has(TileFault::CoversNothing))
        return Fate::Unscaled;
    return Fate::Kept;
}

void Exporter::SortTiles()
{
    // Which tiles Tiled can show, and on which layers: one walk, counting
    // the rest. The layers are then stacked one at a time, each from a walk
    // of its own tiles in list order.
    WalkAll(Walk, [&](const TRKTile& tile) {
        switch (FateOf(tile)) {
        case Fate::Kept:
            KeptLayers.insert(tile.Layer);
            break;
        case Fate::Unseen:
            ++Unseen;
            break;
        case Fate::Unknown:
            ++Unknown;
            break;
        case Fate::Unscaled:
            ++Unscaled;
            break;
        }
    });
}

bool Exporter::OnGrid(const TRKTile& tile, const TilesetOut& tileset) const
{
    const TiledMap& map = Result.Map;
    return tile.ScaleX == 1.0f && tile.ScaleY == 1.0f && tileset.FrameWidth == map.TileWidth &&
           tileset.FrameHeight == map.TileHeight && tile.X >= 0 && tile.Y >= 0 && tile.X % map.TileWidth == 0 &&
           tile.Y % map.TileHeight == 0 && tile.X / map.TileWidth < map.Width && tile.Y / map.TileHeight < map.Height &&
           tile.PropA == 0 && tile.PropB == 0 && tile.PropC == 0 && tile.PropD == 0 && tile.PropE == 0 &&
           tile.PropF == 0 && tile.PropG == 0.0f && tile.PropH == 0.0f && !std::signbit(tile.PropG) &&
           !std::signbit(tile.PropH);
}

// A tile off the grid as a Tiled tile object: its scale as its size, its
// mirroring as flip bits, the values Tiled has no place for as properties.
TiledObject TileObject(const TRKTile& tile, std::uint32_t gid, double left, double top, double width, double height)
{
    TiledObject object;
    object.Type = TiledObject::Kind::Tile;
    object.Gid = gid | (tile.ScaleX < 0 ? kFlipHorizontal : 0) | (tile.ScaleY < 0 ? kFlipVertical : 0);
    object.X = left;
    object.Y = top + height;  // Tiled anchors tile objects at their bottom-left corner
    object.Width = width;
    object.Height = height;
    const auto add = [&](const char* name, auto value) {
        if (value != 0 || std::signbit(static_cast<double>(value)))
            object.Props.emplace_back(name, std::is_floating_point_v<decltype(value)>
                                                ? ShortestText(static_cast<float>(value))
                                                : std::to_string(value));
    };
    add("PropA", tile.PropA);
    add("PropB", tile.PropB);
    add("PropC", tile.PropC);
    add("PropD", tile.PropD);
    add("PropE", tile.PropE);
    add("PropF", tile.PropF);
    add("PropG", tile.PropG);
    add("PropH", tile.PropH);
    return object;
}

void Exporter::StackLayer(std::int32_t number, std::int64_t& cellBudget)
{
    const TiledMap& map = Result.Map;
    LayerStack stack(map.Width, map.Height, map.TileWidth, map.TileHeight, cellBudget);
    WalkAll(Walk, [&](const TRKTile& tile) {
        if (tile.Layer != number || FateOf(tile) != Fate::Kept)
            return;
        const TilesetOut& tileset = Exported.at(tile.TilesetId);
        const std::uint32_t gid = tileset.FirstGid + static_cast<std::uint32_t>(tile.Frame);
        if (OnGrid(tile, tileset)) {
            stack.AddTile(tile.X / map.TileWidth, tile.Y / map.TileHeight, gid);
            return;
        }
        const double width = tileset.FrameWidth * std::abs(static_cast<double>(tile.ScaleX));
        const double height = tileset.FrameHeight * std::abs(static_cast<double>(tile.ScaleY));
        // A negative scale draws to the left of (or above) the position.
        const double left = tile.ScaleX < 0 ? tile.X - width : tile.X;
        const double top = tile.ScaleY < 0 ? tile.Y - height : tile.Y;
        stack.AddObject(TileObject(tile, gid, left, top, width, height), left, top, left + width, top + height);
    });
    AddLayers(number, stack);
}

void Exporter::AddLayers(std::int32_t number, LayerStack& stack)
{
    TiledMap& map = Result.Map;
    int tileLayers = 0, objectLayers = 0;
    for (StackedLayer& out : stack.Layers()) {
        TiledLayer layer;
        layer.Type = out.Tiles ? TiledLayer::Kind::Tiles : TiledLayer::Kind::Objects;
        // Built by appending: g++ 12 at -O3 misreads the nested concatenation
        // as overlapping copies.
        layer.Name = "layer " + std::to_string(number);
        if (out.Tiles) {
            if (tileLayers++ > 0)
                layer.Name.append(" tiles ").append(std::to_string(tileLayers));
        } else {
            layer.Name.append(" objects");
            if (objectLayers++ > 0)
                layer.Name.append(" ").append(std::to_string(objectLayers));
        }
        layer.Props.emplace_back("Layer", std::to_string(number));
        layer.Columns = map.Width;
        layer.Rows = map.Height;
        layer.Gids = std::move(out.Gids);
        layer.Objects = std::move(out.Objects);
        map.Layers.push_back(std::move(layer));
    }
}

void Exporter::ReportSkipped()
{
    const auto report = [&](std::int64_t count, const std::string& what) {
        if (count > 0)
            Result.Skipped.push_back(std::to_string(count) + " " + what);
    };
    report(Unseen, "tiles left out: their layer is outside 0 to LayerCount - 1, so the engine never draws them");
    report(Unknown, "tiles left out: no tileset with a picture for their TilesetId, or a frame outside it");
    report(Unscaled, "tiles left out: a scale of 0 or not a number draws nothing");
    report(UnknownAnimations, "animations left out: no tileset with a picture for their TilesetId");
    report(AnimationsBeyond, "animations left out: a frame outside their tileset's picture");
}

}  // namespace

ExportResult ExportLevel(TRKLevel& level, const std::vector<ExportPicture>& pictures, const std::string& outPath,
                         const ExportTileWalk& tiles, const TileAnimations* animations)
{
    ExportTileWalk walk = tiles ? tiles : [&level](const ExportTileVisit& visit) {
        for (const Ref<Object>& entry : level.GetTiles()->Entries())
            if (const TRKTile* tile = As<TRKTile>(entry))
                visit(*tile);
        return true;
    };
    return Exporter(level, pictures, outPath, std::move(walk), animations).Run();
}

ExportResult ExportTiledMap(TRKLevel& level, const std::vector<ExportPicture>& pictures, const std::string& outPath,
                            const std::string& data, const ExportTileWalk& tiles, const TileAnimations* animations)
{
    ExportResult result = ExportLevel(level, pictures, outPath, tiles, animations);
    const bool xml = HasExtension(outPath, ".tmx");
    const std::string text = xml ? WriteTmx(result.Map, data) : WriteTmj(result.Map, data);
    const std::filesystem::path folder = std::filesystem::path(outPath).parent_path();
    for (const auto& [from, to] : result.Copies) {
        std::error_code error;
        const std::filesystem::path target = folder / to;
        if (std::filesystem::exists(target, error) && std::filesystem::equivalent(from, target, error))
            continue;
        std::filesystem::copy_file(from, target, std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            throw TiledError("cannot write " + target.string() + ": " + error.message());
    }
    ReplacingFile out(outPath);
    std::string error;
    if (!out.Handle() || std::fwrite(text.data(), 1, text.size(), out.Handle()) != text.size() || !out.Commit(error))
        throw TiledError("cannot write " + outPath);
    return result;
}

}  // namespace kzm::interop
