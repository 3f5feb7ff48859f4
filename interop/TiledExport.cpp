#include "interop/TiledExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

#include "core/ReplacingFile.h"
#include "core/ShortestText.h"
#include "core/WholeFile.h"
#include "image/Image.h"
#include "interop/ExportGame.h"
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
             ExportTileWalk walk, const TileAnimations* animations, const MapGameData* game)
        : Level(level),
          Pictures(pictures),
          OutPath(outPath),
          Walk(std::move(walk)),
          Animations(animations),
          Game(game ? *game : NoGame),
          Tilesets(*level.GetTilesets()),
          LayerCount(level.GetDimensions()->LayerCount)
    {}

    ExportResult Run()
    {
        FrameMap();
        AddTilesets();
        AddAnimations();
        SortTiles();
        PlanGameLayers();
        std::set<std::int32_t> numbers = KeptLayers;
        for (const auto& [number, layers] : GameAt)
            numbers.insert(number);
        for (const MapLayer* layer : Leading)
            AddGameLayer(*layer, -1, nullptr);
        for (const std::int32_t number : numbers)
            StackLayer(number, CellBudget);
        ReportSkipped();
        return std::move(Result);
    }

private:
    TRKLevel& Level;
    const std::vector<ExportPicture>& Pictures;
    const std::string& OutPath;
    ExportTileWalk Walk;
    const TileAnimations* Animations;
    static inline const MapGameData NoGame{};
    const MapGameData& Game;
    // The game's layers by their number, each followed by the unnumbered
    // (hidden) ones after it in the game's list; those before any numbered
    // one lead.
    std::map<std::int32_t, std::vector<const MapLayer*>> GameAt;
    std::vector<const MapLayer*> Leading;
    LayerNester Nester{Result.Map.Layers};
    const TilesetIndex Tilesets;  // the first of each Id, as the engine finds them
    const std::int32_t LayerCount;
    ExportResult Result;
    std::map<std::int32_t, TilesetOut> Exported;  // by Id: those with a picture to draw from
    std::set<std::int32_t> KeptLayers;
    std::int64_t Unknown = 0, Unseen = 0, Unscaled = 0;
    std::int64_t UnknownAnimations = 0, AnimationsBeyond = 0;
    std::int64_t UndrawnTileObjects = 0, TilesetsUnwritten = 0;
    std::uint32_t NextGid = 1;
    std::int64_t CellBudget = kMaxMapCells;  // what the tile layers may still hold together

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
    // The stacked layers of that number, the first named as the game's
    // layer when there is one (an empty tile layer when nothing is stacked).
    void AddLayers(std::int32_t number, LayerStack& stack, const MapLayer* named);
    // A tile layer of the map's size, nothing in it.
    TiledLayer EmptyTileLayer();
    void PlanGameLayers();
    // The game's object layer of that number: each of its tile objects
    // takes the drawn tile at its place (claimed, as the Tiled object that
    // shows it, in the order the level draws them), the rest keep their shape.
    struct Claims {
        std::multimap<TilePlace, std::size_t> Open;  // unclaimed tile objects by place
        std::vector<std::optional<TiledObject>> Drawn;
        std::vector<std::size_t> Order;  // claimed objects in the level's order
    };
    void AddGameLayer(const MapLayer& game, std::int32_t number, Claims* claims);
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
    map.Props.push_back({"Name", "string", ToUtf8(dimensions.Name)});
    map.Props.push_back({"LayerCount", "int", std::to_string(dimensions.LayerCount)});
    map.Props.insert(map.Props.end(), Game.Properties.begin(), Game.Properties.end());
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
    // A tileset the game data names, as after an export and import again.
    for (const MapTilesetInfo& info : Game.Tilesets)
        if (info.Name == tiled.Name)
            tiled.Props = info.Properties;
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
        if (value != 0 || std::signbit(static_cast<double>(value))) {
            if constexpr (std::is_floating_point_v<decltype(value)>)
                object.Props.push_back({name, "float", ShortestText(static_cast<float>(value))});
            else
                object.Props.push_back({name, "int", std::to_string(value)});
        }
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
    const auto game = GameAt.find(number);
    const MapLayer* objects =
        game != GameAt.end() && game->second.front()->Kind == MapLayerKind::Objects ? game->second.front() : nullptr;
    Claims claims;
    if (objects) {
        claims.Drawn.resize(objects->Objects.size());
        for (std::size_t index = 0; index < objects->Objects.size(); ++index)
            // Only what the import drew has a tile to claim: a hidden or
            // rotated object must not take a drawn one's at its place.
            if (const MapObject& object = objects->Objects[index];
                object.Shape == MapObjectShape::Tile && object.Visible && object.Rotation == 0)
                claims.Open.emplace(PlaceOf(object), index);
    }
    if (KeptLayers.count(number) != 0) {
        WalkAll(Walk, [&](const TRKTile& tile) {
            if (tile.Layer != number || FateOf(tile) != Fate::Kept)
                return;
            const TilesetOut& tileset = Exported.at(tile.TilesetId);
            const std::uint32_t gid = tileset.FirstGid + static_cast<std::uint32_t>(tile.Frame);
            const double width = tileset.FrameWidth * std::abs(static_cast<double>(tile.ScaleX));
            const double height = tileset.FrameHeight * std::abs(static_cast<double>(tile.ScaleY));
            // A negative scale draws to the left of (or above) the position.
            const double left = tile.ScaleX < 0 ? tile.X - width : tile.X;
            const double top = tile.ScaleY < 0 ? tile.Y - height : tile.Y;
            if (const auto claimed = claims.Open.find(TilePlace{tile.X, tile.Y}); claimed != claims.Open.end()) {
                claims.Drawn[claimed->second] = TileObject(tile, gid, left, top, width, height);
                claims.Order.push_back(claimed->second);
                claims.Open.erase(claimed);
                return;
            }
            if (OnGrid(tile, tileset)) {
                stack.AddTile(tile.X / map.TileWidth, tile.Y / map.TileHeight, gid);
                return;
            }
            stack.AddObject(TileObject(tile, gid, left, top, width, height), left, top, left + width, top + height);
        });
    }
    // The game's first layer of the number names the Tiled layers its tiles
    // make; an object layer is one of its own, with its shapes.
    const MapLayer* named = game != GameAt.end() && !objects ? game->second.front() : nullptr;
    AddLayers(number, stack, named);
    if (game == GameAt.end())
        return;
    for (const MapLayer* layer : game->second)
        if (layer != named)
            AddGameLayer(*layer, layer->Layer, layer == objects ? &claims : nullptr);
}

void Exporter::AddLayers(std::int32_t number, LayerStack& stack, const MapLayer* named)
{
    TiledMap& map = Result.Map;
    int tileLayers = 0, objectLayers = 0;
    const std::string base = named ? named->Name : "layer " + std::to_string(number);
    for (StackedLayer& out : stack.Layers()) {
        TiledLayer layer;
        layer.Type = out.Tiles ? TiledLayer::Kind::Tiles : TiledLayer::Kind::Objects;
        layer.TopDown = false;  // the stack's order is the engine's
        // Built by appending: g++ 12 at -O3 misreads the nested concatenation
        // as overlapping copies.
        layer.Name = base;
        const bool first = tileLayers + objectLayers == 0;
        if (out.Tiles) {
            if (tileLayers++ > 0 || (named && !first))
                layer.Name.append(" tiles ").append(std::to_string(tileLayers));
        } else if (!named || !first) {
            layer.Name.append(" objects");
            if (objectLayers++ > 0)
                layer.Name.append(" ").append(std::to_string(objectLayers));
        } else {
            ++objectLayers;
        }
        layer.Props.push_back({"Layer", "int", std::to_string(number)});
        if (named && first) {
            layer.Visible = named->Visible;
            layer.Props.insert(layer.Props.end(), named->Properties.begin(), named->Properties.end());
        }
        layer.Columns = map.Width;
        layer.Rows = map.Height;
        layer.Gids = std::move(out.Gids);
        layer.Objects = std::move(out.Objects);
        Nester.Add(std::move(layer));
    }
    if (named && stack.Layers().empty())
        AddGameLayer(*named, number, nullptr);
}

TiledLayer Exporter::EmptyTileLayer()
{
    const TiledMap& map = Result.Map;
    const std::int64_t cells = std::int64_t{map.Width} * map.Height;
    if (cells > CellBudget)
        throw TiledError("the map's layers hold more than the " + std::to_string(kMaxMapCells) +
                         " tile cells a Tiled map may hold");
    CellBudget -= cells;
    TiledLayer layer;
    layer.Columns = map.Width;
    layer.Rows = map.Height;
    layer.Gids.assign(static_cast<std::size_t>(cells), 0);
    return layer;
}

void Exporter::PlanGameLayers()
{
    std::optional<std::int32_t> last;
    for (const MapLayer& layer : Game.Layers) {
        if (layer.Layer >= 0)
            last = layer.Layer;
        if (last)
            GameAt[*last].push_back(&layer);
        else
            Leading.push_back(&layer);
    }
}

namespace {

// The order a Tiled object layer draws its tile objects in: by their y
// (their bottom edge), in the file's order where equal; or the file's own
// order.
void ChooseDrawOrder(TiledLayer& layer, const std::vector<std::size_t>& levelOrder)
{
    std::vector<std::size_t> claimed(levelOrder);
    std::sort(claimed.begin(), claimed.end());
    std::vector<std::size_t> topDown = claimed;
    std::stable_sort(topDown.begin(), topDown.end(),
                     [&](std::size_t a, std::size_t b) { return layer.Objects[a].Y < layer.Objects[b].Y; });
    layer.TopDown = topDown == levelOrder;
    if (layer.TopDown || claimed == levelOrder)
        return;
    // Neither: the tile objects take the places of the claimed ones in the
    // level's order, as the picture matters more than the list's order.
    std::vector<TiledObject> drawn;
    drawn.reserve(levelOrder.size());
    for (const std::size_t index : levelOrder)
        drawn.push_back(layer.Objects[index]);
    for (std::size_t k = 0; k < claimed.size(); ++k)
        layer.Objects[claimed[k]] = std::move(drawn[k]);
}

}  // namespace

void Exporter::AddGameLayer(const MapLayer& game, std::int32_t number, Claims* claims)
{
    TiledLayer layer = game.Kind == MapLayerKind::Objects ? TiledLayer{} : EmptyTileLayer();
    layer.Type = game.Kind == MapLayerKind::Objects ? TiledLayer::Kind::Objects : TiledLayer::Kind::Tiles;
    layer.Name = game.Name;
    layer.Visible = game.Visible;
    if (number >= 0)
        layer.Props.push_back({"Layer", "int", std::to_string(number)});
    layer.Props.insert(layer.Props.end(), game.Properties.begin(), game.Properties.end());
    for (std::size_t index = 0; index < game.Objects.size(); ++index) {
        TiledObject object = TiledObjectOf(game.Objects[index]);
        if (object.Type == TiledObject::Kind::Tile) {
            if (claims && claims->Drawn[index]) {
                // The tile the level draws, named and classed as the game's.
                TiledObject drawn = std::move(*claims->Drawn[index]);
                drawn.Id = object.Id, drawn.Name = object.Name, drawn.Class = object.Class;
                drawn.Props.insert(drawn.Props.end(), object.Props.begin(), object.Props.end());
                object = std::move(drawn);
            } else {
                // Its gid names a tileset of the map it was imported from,
                // which no tileset here is: only its box can go.
                object.Type = TiledObject::Kind::Rectangle;
                object.Gid = 0;
                ++UndrawnTileObjects;
            }
        }
        layer.Objects.push_back(std::move(object));
    }
    layer.TopDown = false;
    if (claims && !claims->Order.empty())
        ChooseDrawOrder(layer, claims->Order);
    Nester.Add(std::move(layer));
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
    report(UndrawnTileObjects,
           "tile objects written as rectangles: the level draws no tile of theirs (hidden, or rotated), and their "
           "tilesets are not written");
    for (const MapTilesetInfo& info : Game.Tilesets)
        if (!info.Properties.empty() &&
            std::none_of(Result.Map.Tilesets.begin(), Result.Map.Tilesets.end(),
                         [&](const TiledTileset& tiled) { return tiled.Name == info.Name; }))
            ++TilesetsUnwritten;
    report(TilesetsUnwritten, "tilesets' properties left out: no tileset of their name is written");
}

}  // namespace

ExportResult ExportLevel(TRKLevel& level, const std::vector<ExportPicture>& pictures, const std::string& outPath,
                         const ExportTileWalk& tiles, const TileAnimations* animations, const MapGameData* game)
{
    ExportTileWalk walk = tiles ? tiles : [&level](const ExportTileVisit& visit) {
        for (const Ref<Object>& entry : level.GetTiles()->Entries())
            if (const TRKTile* tile = As<TRKTile>(entry))
                visit(*tile);
        return true;
    };
    return Exporter(level, pictures, outPath, std::move(walk), animations, game).Run();
}

ExportResult ExportTiledMap(TRKLevel& level, const std::vector<ExportPicture>& pictures, const std::string& outPath,
                            const std::string& data, const ExportTileWalk& tiles, const TileAnimations* animations,
                            const MapGameData* game)
{
    ExportResult result = ExportLevel(level, pictures, outPath, tiles, animations, game);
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
