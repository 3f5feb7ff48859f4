// A Tiled world into one level: each map read and added by the one import
// of interop/TiledImport.cpp at its place, then the layers set so that the
// engine, which draws layer by layer, draws the maps in the world's order
// where they meet, and the whole moved so that the grid starts at the
// world's top-left corner.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <system_error>

#include "interop/ImportCollection.h"
#include "interop/TiledFrame.h"
#include "interop/TiledImport.h"
#include "interop/TiledProjection.h"
#include "interop/TiledWorld.h"

namespace kzm::interop {

namespace {

// A rectangle of level pixels: left and top inclusive, right and bottom not.
struct Area {
    std::int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;

    bool Meets(const Area& other) const
    {
        return Left < other.Right && other.Left < Right && Top < other.Bottom && other.Top < Bottom;
    }
    Area Joined(const Area& other) const
    {
        return {std::min(Left, other.Left), std::min(Top, other.Top), std::max(Right, other.Right),
                std::max(Bottom, other.Bottom)};
    }
};

// Where a map added its tiles, and its highest layer once numbered.
struct DrawnMap {
    Area Drawn;
    std::int32_t TopLayer = 0;
};

std::int64_t CellsOf(const std::vector<TiledLayer>& layers)
{
    std::int64_t cells = 0;
    for (const TiledLayer& layer : layers)
        cells += layer.Type == TiledLayer::Kind::Group ? CellsOf(layer.Children)
                                                       : static_cast<std::int64_t>(layer.Gids.size());
    return cells;
}

class WorldImporter {
public:
    WorldImporter(const TiledWorld& world, const ImportOptions& options)
        : World(world), Progress(options.Progress), Each(WithoutProgress(options)), Collection(world.File, Each)
    {}

    ImportResult Run();

private:
    const TiledWorld& World;
    const std::function<void(std::int64_t, std::int64_t)> Progress;
    const ImportOptions Each;  // what each map is imported with: progress is told per map here
    ImportCollection Collection;
    std::vector<DrawnMap> Drawn;
    std::optional<Area> Pictures;  // the maps' pictures together, as Tiled bounds the world
    std::int64_t Cells = 0;
    std::int64_t TileWidths = 0, TileHeights = 0;  // the greatest divisor of every map's tile
    std::int32_t LayerCount = 1;

    static ImportOptions WithoutProgress(ImportOptions options)
    {
        options.Progress = nullptr;
        return options;
    }
    void AddMap(const TiledWorld::Placement& placement);
    // Numbers the layers of the tiles from first on (one map's) above every
    // earlier map whose tiles they meet; returns what it adds to them.
    std::int32_t Stack(std::size_t first);
    // Moves every tile so that the world's top-left corner is the level's
    // origin.
    void MoveToOrigin();
};

void WorldImporter::AddMap(const TiledWorld::Placement& placement)
{
    const TiledMap map = ReadTiledMap(placement.Path);
    Cells += CellsOf(map.Layers);
    if (Cells > kMaxWorldCells)
        throw TiledError(World.File + ": its maps hold more than " + std::to_string(kMaxWorldCells) +
                         " tile cells, more than a world may");
    // A world bounds each map by its cells alone: its layers' offsets do
    // not widen the world's picture as they widen the map's own.
    const TiledProjection::Box cells = TiledCellsFrame(map, TiledProjection(map));
    const Area picture{placement.X + cells.Left, placement.Y + cells.Top, placement.X + cells.Left + cells.Width,
                       placement.Y + cells.Top + cells.Height};
    Pictures = Pictures ? Pictures->Joined(picture) : picture;
    if (Pictures->Right - Pictures->Left > kMaxWorldSide || Pictures->Bottom - Pictures->Top > kMaxWorldSide)
        throw TiledError(World.File + ": with " + placement.Path + " the world spans " +
                         std::to_string(Pictures->Right - Pictures->Left) + " x " +
                         std::to_string(Pictures->Bottom - Pictures->Top) + " pixels, more than the " +
                         std::to_string(kMaxWorldSide) + " a world may span either way");
    if (TileWidths == 0)
        Collection.Fallback = {map.TileWidth, map.TileHeight};
    TileWidths = std::gcd(TileWidths, std::int64_t{map.TileWidth});
    TileHeights = std::gcd(TileHeights, std::int64_t{map.TileHeight});
    const std::size_t first = Collection.Tiles.Pieces.size();
    const std::size_t firstGameLayer = Collection.Game.Layers.size();
    // The game learns which map each layer, property and tileset comes from
    // by its file name before theirs.
    const std::int32_t layers = AddTiledMap(map, Collection, placement.X, placement.Y,
                                            std::filesystem::path(placement.Path).filename().string() + "/");
    const std::int32_t base = Stack(first);
    for (std::size_t index = firstGameLayer; index < Collection.Game.Layers.size(); ++index)
        if (MapLayer& layer = Collection.Game.Layers[index]; layer.Layer >= 0)
            layer.Layer += base;
    LayerCount = std::max(LayerCount, base + layers);
}

std::int32_t WorldImporter::Stack(std::size_t first)
{
    std::vector<ImportedTiles::Piece>& pieces = Collection.Tiles.Pieces;
    if (first == pieces.size())
        return 0;
    // What the map's tiles cover, with a pixel's margin for the smoothing
    // of scaled tiles; tiles at scale 1 cover whole pixels, so maps side by
    // side do not meet.
    Area drawn{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
               std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()};
    std::int32_t lowest = std::numeric_limits<std::int32_t>::max(), highest = 0;
    for (std::size_t index = first; index < pieces.size(); ++index) {
        const ImportedTiles::Piece& piece = pieces[index];
        const PictureKey& key = Collection.Pictures[static_cast<std::size_t>(piece.Picture)];
        const ImportedTiles::Look& look = Collection.Tiles.Looks[static_cast<std::size_t>(piece.Look)];
        const auto width = static_cast<std::int64_t>(std::ceil(key.DrawnWidth() * look.ScaleX));
        const auto height = static_cast<std::int64_t>(std::ceil(key.DrawnHeight() * look.ScaleY));
        const int margin = look.ScaleX == 1 && look.ScaleY == 1 ? 0 : 1;
        drawn = drawn.Joined({piece.X - margin, piece.Y - margin, piece.X + width + margin, piece.Y + height + margin});
        lowest = std::min(lowest, piece.Layer);
        highest = std::max(highest, piece.Layer);
    }
    // Within a layer the engine draws in list order, where this map comes
    // last: its lowest layer may be an earlier map's highest.
    std::int64_t base = 0;
    for (const DrawnMap& earlier : Drawn)
        if (earlier.Drawn.Meets(drawn))
            base = std::max<std::int64_t>(base, std::int64_t{earlier.TopLayer} - lowest);
    if (std::int64_t{highest} + base > std::numeric_limits<std::int32_t>::max() / 2)
        throw TiledError(World.File + ": its maps stack more layers than a .kzm map numbers");
    for (std::size_t index = first; index < pieces.size(); ++index)
        pieces[index].Layer += static_cast<std::int32_t>(base);
    Drawn.push_back({drawn, static_cast<std::int32_t>(highest + base)});
    return static_cast<std::int32_t>(base);
}

void WorldImporter::MoveToOrigin()
{
    for (ImportedTiles::Piece& piece : Collection.Tiles.Pieces) {
        const std::int64_t x = piece.X - Pictures->Left, y = piece.Y - Pictures->Top;
        if (std::abs(x) > kMaxPosition || std::abs(y) > kMaxPosition)
            throw TiledError(World.File + ": a tile lies at (" + std::to_string(x) + ", " + std::to_string(y) +
                             ") of the world, further than a .kzm map reaches");
        piece.X = static_cast<std::int32_t>(x);
        piece.Y = static_cast<std::int32_t>(y);
    }
    for (MapLayer& layer : Collection.Game.Layers)
        for (MapObject& object : layer.Objects) {
            object.X -= static_cast<double>(Pictures->Left);
            object.Y -= static_cast<double>(Pictures->Top);
        }
}

ImportResult WorldImporter::Run()
{
    Collection.Lines = World.Notes;
    std::int64_t done = 0;
    for (const TiledWorld::Placement& placement : World.Maps) {
        // Tiled draws the world without a map that is not there.
        if (std::error_code error; !std::filesystem::is_regular_file(placement.Path, error))
            Collection.Lines.push_back("map " + placement.Path + " left out: no such file");
        else
            AddMap(placement);
        if (Progress)
            Progress(++done, static_cast<std::int64_t>(World.Maps.size()));
    }
    if (!Pictures)
        throw TiledError(World.File + (World.Maps.empty() ? ": the world places no map"
                                                          : ": none of the maps the world places exists"));
    MoveToOrigin();
    return Collection.Finish(
        GridCovering(Pictures->Right - Pictures->Left, Pictures->Bottom - Pictures->Top, TileWidths, TileHeights),
        std::filesystem::path(World.File).stem().string(), LayerCount);
}

}  // namespace

ImportResult ImportTiledWorld(const TiledWorld& world, const ImportOptions& options)
{
    return WorldImporter(world, options).Run();
}

}  // namespace kzm::interop
