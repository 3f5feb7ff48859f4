#include "interop/TiledExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <type_traits>

#include "core/ReplacingFile.h"
#include "core/WholeFile.h"
#include "image/Image.h"
#include "interop/LayerStack.h"
#include "interop/TiledRead.h"
#include "interop/TiledWrite.h"

namespace kzm::interop {

namespace {

struct TilesetOut {
    std::uint32_t FirstGid = 0;
    std::int32_t FrameCount = 0;
    std::int32_t FrameWidth = 0, FrameHeight = 0;
};

// The shortest text that reads back as the same float.
std::string FloatText(float value)
{
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    WholeFile file = ReadWholeFile(path, kMaxImageFileBytes);
    if (file.Problem == FileProblem::TooLarge)
        throw TiledError("cannot read picture " + path + ": larger than " + std::to_string(kMaxImageFileBytes >> 20) +
                         " MiB");
    if (file.Problem == FileProblem::Unreadable)
        throw TiledError("cannot read picture " + path);
    if (!file)
        throw TiledError("cannot read picture " + path + ": no such file");
    return std::move(file.Data);
}

}  // namespace

ExportResult ExportLevel(TRKLevel& level, const std::vector<ExportPicture>& pictures, const std::string& outPath,
                         const ExportTileWalk& tiles)
{
    const ExportTileWalk walk = tiles ? tiles : [&level](const ExportTileVisit& visit) {
        for (const Ref<Object>& entry : level.GetTiles()->Entries())
            if (const TRKTile* tile = As<TRKTile>(entry))
                visit(*tile);
        return true;
    };
    ExportResult result;
    TiledMap& map = result.Map;
    const TRKMapDimensions& dimensions = *level.GetDimensions();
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

    // The tilesets the engine would use: the first of each Id, with a picture.
    const std::string stem = std::filesystem::path(outPath).stem().string();
    std::map<std::int32_t, TilesetOut> tilesets;
    std::uint32_t nextGid = 1;
    for (const Ref<Object>& entry : level.GetTilesets()->Entries()) {
        const TRKTileset* tileset = As<TRKTileset>(entry);
        if (!tileset || tilesets.count(tileset->Id))
            continue;
        const auto picture = std::find_if(pictures.begin(), pictures.end(),
                                          [&](const ExportPicture& p) { return p.TilesetId == tileset->Id; });
        if (picture == pictures.end() || tileset->FrameWidth < 1 || tileset->FrameHeight < 1 ||
            tileset->FrameWidth > kMaxTileSide || tileset->FrameHeight > kMaxTileSide)
            continue;
        const std::vector<std::uint8_t> bytes = ReadBytes(picture->Path);
        const Ref<Image> plain = DecodeImage(bytes, 0);
        if (!plain)
            throw TiledError("cannot read picture " + picture->Path + ": " + WhyUndecodable(bytes));
        // Masking changes a picture only where it has no alpha of its own.
        const Ref<Image> masked = DecodeImage(bytes, kImageMasked);
        bool maskChanges = false;
        for (std::size_t i = 3; i < plain->Pixels.size() && !maskChanges; i += 4)
            maskChanges = plain->Pixels[i] != masked->Pixels[i];
        TilesetOut out;
        out.FrameWidth = tileset->FrameWidth;
        out.FrameHeight = tileset->FrameHeight;
        const int columns = plain->Width / tileset->FrameWidth;
        out.FrameCount = columns * (plain->Height / tileset->FrameHeight);
        if (out.FrameCount == 0)
            continue;
        out.FirstGid = nextGid;
        nextGid += static_cast<std::uint32_t>(out.FrameCount);
        TiledTileset tiled;
        tiled.FirstGid = out.FirstGid;
        tiled.Name = "tileset" + std::to_string(tileset->Id);
        tiled.TileWidth = tileset->FrameWidth;
        tiled.TileHeight = tileset->FrameHeight;
        tiled.TileCount = out.FrameCount;
        tiled.Columns = columns;
        TiledImage image;
        // The picture is copied as it is, so it keeps its own format's suffix:
        // a JPEG given for a tileset must not arrive under a .png name.
        std::string suffix = std::filesystem::path(picture->Path).extension().string();
        if (suffix.empty())
            suffix = ".png";
        image.Path = stem + "-tileset" + std::to_string(tileset->Id) + suffix;
        image.Width = plain->Width;
        image.Height = plain->Height;
        if (maskChanges)
            image.Trans = 0;
        tiled.Image = image;
        result.Copies.emplace_back(picture->Path, image.Path);
        map.Tilesets.push_back(std::move(tiled));
        tilesets.emplace(tileset->Id, out);
    }

    // Which tiles Tiled can show, and on which layers: one walk, counting the
    // rest. The layers are then stacked one at a time, each from a walk of
    // its own tiles in list order.
    enum class Fate { Kept, Unseen, Unknown, Unscaled };
    const auto fate = [&](const TRKTile& tile) {
        if (tile.Layer < 0 || tile.Layer >= dimensions.LayerCount)
            return Fate::Unseen;
        const auto found = tilesets.find(tile.TilesetId);
        if (found == tilesets.end() || tile.Frame < 0 || tile.Frame >= found->second.FrameCount)
            return Fate::Unknown;
        if (!std::isfinite(tile.ScaleX) || !std::isfinite(tile.ScaleY) || tile.ScaleX == 0 || tile.ScaleY == 0)
            return Fate::Unscaled;
        return Fate::Kept;
    };
    std::set<std::int32_t> keptLayers;
    std::int64_t unknown = 0, unseen = 0, unscaled = 0;
    // A walk hands each tile on and lets nothing escape the parse beneath
    // it: what a visit throws is kept and thrown once the walk is over.
    const auto walked = [&walk](const ExportTileVisit& visit) {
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
    };
    walked([&](const TRKTile& tile) {
        switch (fate(tile)) {
        case Fate::Kept:
            keptLayers.insert(tile.Layer);
            break;
        case Fate::Unseen:
            ++unseen;
            break;
        case Fate::Unknown:
            ++unknown;
            break;
        case Fate::Unscaled:
            ++unscaled;
            break;
        }
    });

    std::int64_t cellBudget = kMaxMapCells;
    for (const std::int32_t number : keptLayers) {
        LayerStack stack(map.Width, map.Height, map.TileWidth, map.TileHeight, cellBudget);
        walked([&](const TRKTile& kept) {
            if (kept.Layer != number || fate(kept) != Fate::Kept)
                return;
            const TRKTile* tile = &kept;
            const TilesetOut& tileset = tilesets.at(tile->TilesetId);
            const std::uint32_t gid = tileset.FirstGid + static_cast<std::uint32_t>(tile->Frame);
            const bool onGrid = tile->ScaleX == 1.0f && tile->ScaleY == 1.0f && tileset.FrameWidth == map.TileWidth &&
                                tileset.FrameHeight == map.TileHeight && tile->X >= 0 && tile->Y >= 0 &&
                                tile->X % map.TileWidth == 0 && tile->Y % map.TileHeight == 0 &&
                                tile->X / map.TileWidth < map.Width && tile->Y / map.TileHeight < map.Height &&
                                tile->PropA == 0 && tile->PropB == 0 && tile->PropC == 0 && tile->PropD == 0 &&
                                tile->PropE == 0 && tile->PropF == 0 && tile->PropG == 0.0f && tile->PropH == 0.0f &&
                                !std::signbit(tile->PropG) && !std::signbit(tile->PropH);
            if (onGrid) {
                stack.AddTile(tile->X / map.TileWidth, tile->Y / map.TileHeight, gid);
                return;
            }
            const double width = tileset.FrameWidth * std::abs(static_cast<double>(tile->ScaleX));
            const double height = tileset.FrameHeight * std::abs(static_cast<double>(tile->ScaleY));
            // A negative scale draws to the left of (or above) the position.
            const double left = tile->ScaleX < 0 ? tile->X - width : tile->X;
            const double top = tile->ScaleY < 0 ? tile->Y - height : tile->Y;
            TiledObject object;
            object.Type = TiledObject::Kind::Tile;
            object.Gid = gid | (tile->ScaleX < 0 ? kFlipHorizontal : 0) | (tile->ScaleY < 0 ? kFlipVertical : 0);
            object.X = left;
            object.Y = top + height;  // Tiled anchors tile objects at their bottom-left corner
            object.Width = width;
            object.Height = height;
            const auto add = [&](const char* name, auto value) {
                if (value != 0 || std::signbit(static_cast<double>(value)))
                    object.Props.emplace_back(name, std::is_floating_point_v<decltype(value)>
                                                        ? FloatText(static_cast<float>(value))
                                                        : std::to_string(value));
            };
            add("PropA", tile->PropA);
            add("PropB", tile->PropB);
            add("PropC", tile->PropC);
            add("PropD", tile->PropD);
            add("PropE", tile->PropE);
            add("PropF", tile->PropF);
            add("PropG", tile->PropG);
            add("PropH", tile->PropH);
            stack.AddObject(std::move(object), left, top, left + width, top + height);
        });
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
    const auto report = [&](std::int64_t count, const std::string& what) {
        if (count > 0)
            result.Skipped.push_back(std::to_string(count) + " " + what);
    };
    report(unseen, "tiles left out: their layer is outside 0 to LayerCount - 1, so the engine never draws them");
    report(unknown, "tiles left out: no tileset with a picture for their TilesetId, or a frame outside it");
    report(unscaled, "tiles left out: a scale of 0 or not a number draws nothing");
    return result;
}

ExportResult ExportTiledMap(TRKLevel& level, const std::vector<ExportPicture>& pictures, const std::string& outPath,
                            const std::string& data, const ExportTileWalk& tiles)
{
    ExportResult result = ExportLevel(level, pictures, outPath, tiles);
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
