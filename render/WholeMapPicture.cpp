#include "render/WholeMapPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>

#include "draw/Display.h"
#include "image/PngRowWriter.h"
#include "render/Camera.h"
#include "render/EngineSetUp.h"
#include "render/TMapEngine.h"
#include "render/TileFate.h"

namespace kzm {

namespace {

// Rows read back from a band at a time: a few MiB at the widest.
constexpr int kReadRows = 32;
// Walking a tile (reading it, culling it, drawing it where it lands) costs
// about as much time as compressing this many picture pixels, as measured on
// maps of a million tiles pictured at 4096 x 4096.
constexpr double kPixelsPerTileWalk = 3.3;
// What a walk costs beside its tiles (opening the file again, setting up a
// band), in tiles: a map of few tiles still does not get thousands of bands.
constexpr double kTilesPerWalk = 30000;
// At most this many bands for the overlap alone.
constexpr std::int64_t kMaxOverlapBands = 64;

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

bool Contains(const std::vector<std::int32_t>& layers, std::int64_t layer)
{
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

}  // namespace

void TileSurvey::Add(const TRKTile& tile)
{
    ++Tiles;
    if (!Seen.empty() && Seen.back() == tile.Layer)
        return;
    InOrder = InOrder && (Seen.empty() || Seen.back() < tile.Layer);
    Seen.push_back(tile.Layer);
    if (Seen.size() > SortAt) {
        std::sort(Seen.begin(), Seen.end());
        Seen.erase(std::unique(Seen.begin(), Seen.end()), Seen.end());
        SortAt = 2 * Seen.size() + 4096;
    }
}

std::vector<std::int32_t> TileSurvey::Layers() const
{
    std::sort(Seen.begin(), Seen.end());
    Seen.erase(std::unique(Seen.begin(), Seen.end()), Seen.end());
    return Seen;
}

bool DrawsLayer(const WholeMapOptions& options, std::int64_t layer, std::int32_t layerCount)
{
    if (layer < 0 || layer >= layerCount)
        return false;
    if (!options.ShownLayers.empty() && !Contains(options.ShownLayers, layer))
        return false;
    return !Contains(options.HiddenLayers, layer);
}

std::optional<MapQuad> DrawnQuad(const TRKTile& tile, const WholeMapOptions& options, std::int32_t layerCount,
                                 const TilesetIndex& tilesets)
{
    // The image the engine finds for the tile, and the frame it draws.
    if (!DrawsLayer(options, tile.Layer, layerCount) ||
        FaultsOf(tile, layerCount, tilesets.SourceOf(tile.TilesetId)).ShowsNothing())
        return std::nullopt;
    const Image& image = *tilesets.Find(tile.TilesetId)->Image;
    if (image.FrameWidth <= 0 || image.FrameHeight <= 0)
        return std::nullopt;
    const double x = tile.X;
    const double y = tile.Y;
    const double width = static_cast<double>(image.FrameWidth) * tile.ScaleX;
    const double height = static_cast<double>(image.FrameHeight) * tile.ScaleY;
    return MapQuad{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)};
}

PictureProblem MapGrid(const TRKLevel& level, MapRegion& grid)
{
    if (!level.Dimensions)
        return {.What = PictureProblem::Kind::IncompleteLevel};
    const TRKMapDimensions& dimensions = *level.Dimensions;
    if (dimensions.Columns <= 0 || dimensions.Rows <= 0 || dimensions.TileWidth <= 0 || dimensions.TileHeight <= 0)
        return {.What = PictureProblem::Kind::EmptyGrid,
                .Columns = dimensions.Columns,
                .Rows = dimensions.Rows,
                .TileWidth = dimensions.TileWidth,
                .TileHeight = dimensions.TileHeight};
    grid = {0, 0, std::int64_t{dimensions.Columns} * dimensions.TileWidth,
            std::int64_t{dimensions.Rows} * dimensions.TileHeight};
    // The engine works in 32-bit positions.
    if (grid.Right > kInt32Max || grid.Bottom > kInt32Max)
        return {.What = PictureProblem::Kind::MapBeyondPositions};
    return {};
}

WholeMapPicture::WholeMapPicture(TRKLevel& level, const WholeMapOptions& options, TileWalk tiles,
                                 const TileSurvey* survey)
    : Level(level), Options(options), Tiles(std::move(tiles))
{
    Plan(survey);
}

bool WalkTiles(const TileWalk& walk, const TRKLevel& level, const TileVisit& visit)
{
    if (walk)
        return walk(visit);
    for (const Ref<Object>& entry : level.Tiles->Entries())
        if (const TRKTile* tile = As<TRKTile>(entry))
            visit(*tile);
    return true;
}

bool WholeMapPicture::ForEachTile(const TileVisit& visit) const
{
    return WalkTiles(Tiles, Level, visit);
}

struct WholeMapPicture::Extent {
    bool Complete = true;  // the walk, when there was one, saw every tile
    // Of the quads of the drawn tiles, with FitTiles: empty when none.
    double MinX = std::numeric_limits<double>::infinity();
    double MinY = std::numeric_limits<double>::infinity();
    double MaxX = -std::numeric_limits<double>::infinity();
    double MaxY = -std::numeric_limits<double>::infinity();
};

void WholeMapPicture::Plan(const TileSurvey* survey)
{
    if (!Level.Dimensions || !Level.Tilesets || !Level.Tiles) {
        Fail({.What = PictureProblem::Kind::IncompleteLevel});
        return;
    }
    const Extent extent = Survey(survey);
    if (!extent.Complete) {
        Fail({.What = PictureProblem::Kind::TilesUnreadable});
        return;
    }
    ChooseRectangle(extent);
    if (!Planned)
        ChooseScale();
    if (!Planned)
        ChooseSize();
}

WholeMapPicture::Extent WholeMapPicture::Survey(const TileSurvey* survey)
{
    Extent extent;
    TileSurvey walked;
    if (!survey || Options.FitTiles) {
        // The quads of the tiles that will be drawn, with the image the
        // engine finds for each.
        const TilesetIndex tilesets(*Level.Tilesets);
        const std::int32_t layerCount = Level.Dimensions->LayerCount;
        extent.Complete = ForEachTile([&](const TRKTile& tile) {
            walked.Add(tile);
            if (!Options.FitTiles)
                return;
            if (const std::optional<MapQuad> quad = DrawnQuad(tile, Options, layerCount, tilesets)) {
                extent.MinX = std::min(extent.MinX, quad->Left);
                extent.MaxX = std::max(extent.MaxX, quad->Right);
                extent.MinY = std::min(extent.MinY, quad->Top);
                extent.MaxY = std::max(extent.MaxY, quad->Bottom);
            }
        });
        survey = &walked;
    }
    for (std::int32_t layer : survey->Layers())
        if (DrawsLayer(layer))
            Layers.push_back(layer);
    InLayerOrder = survey->InLayerOrder();
    TileCount = survey->Count();
    return extent;
}

void WholeMapPicture::ChooseRectangle(const Extent& extent)
{
    if (Options.Region) {
        Left = Options.Region->Left;
        Top = Options.Region->Top;
        Right = Options.Region->Right;
        Bottom = Options.Region->Bottom;
        if (Right <= Left || Bottom <= Top) {
            Fail({.What = PictureProblem::Kind::EmptyRegion});
            return;
        }
    } else if (Options.FitTiles) {
        if (!(extent.MinX <= extent.MaxX)) {
            Fail({.What = PictureProblem::Kind::NothingToFit});
            return;
        }
        // A tile scaled by a huge factor reaches past any position the
        // engine can hold; checked before the conversion, which would
        // otherwise overflow.
        if (extent.MinX < kInt32Min || extent.MinY < kInt32Min || extent.MaxX > kInt32Max || extent.MaxY > kInt32Max) {
            Fail({.What = PictureProblem::Kind::TilesBeyondPositions});
            return;
        }
        Left = static_cast<std::int64_t>(std::floor(extent.MinX));
        Top = static_cast<std::int64_t>(std::floor(extent.MinY));
        Right = static_cast<std::int64_t>(std::ceil(extent.MaxX));
        Bottom = static_cast<std::int64_t>(std::ceil(extent.MaxY));
    } else {
        MapRegion grid;
        if (PictureProblem problem = MapGrid(Level, grid)) {
            Fail(std::move(problem));
            return;
        }
        Left = grid.Left;
        Top = grid.Top;
        Right = grid.Right;
        Bottom = grid.Bottom;
    }
    // The engine works in 32-bit positions.
    if (Left < kInt32Min || Top < kInt32Min || Right > kInt32Max || Bottom > kInt32Max || Right <= Left ||
        Bottom <= Top)
        Fail({.What = PictureProblem::Kind::MapBeyondPositions});
}

void WholeMapPicture::ChooseScale()
{
    const std::int32_t cellWidth = Level.Dimensions->TileWidth;
    if (Options.Size > 0) {
        PictureScale = std::min(Options.Size / static_cast<double>(Right - Left),
                                Options.Size / static_cast<double>(Bottom - Top));
    } else if (Options.TileSize > 0) {
        if (cellWidth <= 0) {
            Fail({.What = PictureProblem::Kind::NoCellWidth, .TileWidth = cellWidth});
            return;
        }
        PictureScale = static_cast<double>(Options.TileSize) / cellWidth;
    } else {
        PictureScale = Options.Scale;
    }
    if (!(PictureScale > 0.0 && PictureScale <= kMaxPictureScale))
        Fail({.What = PictureProblem::Kind::ScaleOutOfRange, .Scale = PictureScale});
}

void WholeMapPicture::ChooseSize()
{
    const double width = std::max(1.0, std::round(static_cast<double>(Right - Left) * PictureScale));
    const double height = std::max(1.0, std::round(static_cast<double>(Bottom - Top) * PictureScale));
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        Fail({.What = PictureProblem::Kind::TooLarge, .Width = width, .Height = height});
        return;
    }
    PictureWidth = static_cast<int>(width);
    PictureHeight = static_cast<int>(height);
}

int WholeMapPicture::BandRows() const
{
    const int width = PictureWidth;
    const int height = PictureHeight;
    const std::int64_t budget = Options.BandPixels > 0 ? Options.BandPixels : kBandPixels;
    const std::int64_t fewestRows = std::clamp<std::int64_t>(budget / width, 1, kMaxOffscreenSide);
    std::int64_t bands = (height + fewestRows - 1) / fewestRows;
    // More bands than memory needs where the picture's pixels outweigh its
    // tiles: each band costs a walk of every tile, and a band's rows
    // compress while the next band is drawn. The count that balances the
    // two grows with the square root of pixels per tile.
    const double pixels = static_cast<double>(width) * height;
    const double overlap = std::sqrt(pixels / (kPixelsPerTileWalk * (static_cast<double>(TileCount) + kTilesPerWalk)));
    bands = std::max(bands, std::min(kMaxOverlapBands, static_cast<std::int64_t>(std::lround(overlap))));
    return static_cast<int>(std::clamp<std::int64_t>((height + bands - 1) / bands, 1, fewestRows));
}

PictureProblem WholeMapPicture::Draw(const PictureRowSink& sink, const PictureProgress& progress) const
{
    if (Planned)
        return Planned;
    OffscreenDisplay display(PictureWidth, BandRows());
    if (!display.IsOpen())
        return {.What = PictureProblem::Kind::NoDisplay, .Width = static_cast<double>(PictureWidth)};
    for (int top = 0; top < PictureHeight; top += display.Height()) {
        const int rows = std::min(display.Height(), PictureHeight - top);
        if (PictureProblem problem = DrawBand(display, top, rows, sink))
            return problem;
        if (progress)
            progress(top + rows);
    }
    return {};
}

PictureProblem WholeMapPicture::DrawBand(OffscreenDisplay& display, int top, int rows, const PictureRowSink& sink) const
{
    if (Planned)
        return Planned;
    const int width = PictureWidth;
    if (!display.IsOpen() || display.Width() != width || display.Height() > PictureHeight || top < 0 ||
        rows > display.Height() || top + rows > PictureHeight)
        return {.What = PictureProblem::Kind::NoDisplay, .Width = static_cast<double>(width)};

    // The engine aimed at the picture's rectangle of the map, or at the one
    // it is a piece of, so that the cull keeps every tile near it; each band
    // shifted up by the rows above it.
    const MapRegion cull = Options.Within.value_or(MapRegion{Left, Top, Right, Bottom});
    const ViewRect area{static_cast<std::int32_t>(cull.Left), static_cast<std::int32_t>(cull.Top),
                        static_cast<std::int32_t>(cull.Right), static_cast<std::int32_t>(cull.Bottom)};
    const Camera camera{static_cast<double>(Left), static_cast<double>(Top), PictureScale};
    TMapEngine engine;
    SetUpEngine(engine, Level, area);
    if (Options.Animations) {
        engine.SetAnimations(Options.Animations);
        engine.SetAnimationTime(Options.AnimationTime);
    }

    // The last band overlaps the one before rather than run past the
    // picture's bottom edge.
    const int surfaceTop = std::min(top, PictureHeight - display.Height());
    const auto background = Options.Background.value_or(std::array<std::uint8_t, 3>{0, 0, 0});
    display.ClearTo(background[0], background[1], background[2], Options.Background ? 255 : 0);
    SetBlendMode(kBlendAlpha);
    SetDrawSmoothing(Options.Smoothing);
    AimAt(engine, area, camera, surfaceTop);
    if (Tiles) {
        if (!DrawWalkedBand(engine))
            return {.What = PictureProblem::Kind::TilesUnreadable};
    } else if (Options.HiddenLayers.empty() && Options.ShownLayers.empty()) {
        engine.Draw();
    } else {
        // With layers left out, only the layers that hold drawn tiles, found
        // while planning: LayerCount may be in the billions.
        for (std::int32_t layer : Layers)
            engine.DrawLayer(layer);
    }
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    for (int row = top; row < top + rows; row += kReadRows) {
        const int count = std::min(kReadRows, top + rows - row);
        // Over a background every pixel is opaque, whatever alpha the
        // blending left in it.
        const std::vector<std::uint8_t> pixels = Options.Background
                                                     ? display.ReadPixels(row - surfaceTop, count)
                                                     : display.ReadPixelsWithAlpha(row - surfaceTop, count);
        if (pixels.empty())
            return {.What = PictureProblem::Kind::NoDisplay, .Width = static_cast<double>(width)};
        for (int i = 0; i < count; ++i)
            if (!sink(std::span<const std::uint8_t>(pixels).subspan(static_cast<std::size_t>(i) * rowBytes, rowBytes)))
                return {.What = PictureProblem::Kind::RowRefused};
    }
    return {};
}

bool WholeMapPicture::DrawWalkedBand(TMapEngine& engine) const
{
    // Within a layer the engine draws its list in list order, and a walk
    // hands the tiles on in that order: drawing each as it comes makes the
    // calls a walk of the list per layer makes.
    if (InLayerOrder)
        return ForEachTile([&](const TRKTile& tile) {
            if (DrawsLayer(tile.Layer))
                engine.DrawTile(tile);
        });
    for (std::int32_t layer : Layers) {
        const bool walked = ForEachTile([&](const TRKTile& tile) {
            if (tile.Layer == layer)
                engine.DrawTile(tile);
        });
        if (!walked)
            return false;
    }
    return true;
}

PictureProblem WholeMapPicture::SavePng(const std::filesystem::path& path, const PictureProgress& progress) const
{
    if (Planned)
        return Planned;
    PngRowWriter writer(path, PictureWidth, PictureHeight, true);
    const auto cannotWrite = [&writer] {
        return PictureProblem{.What = PictureProblem::Kind::CannotWrite, .FileError = writer.Error()};
    };
    if (!writer.IsOpen())
        return cannotWrite();
    PictureProblem problem =
        Draw([&writer](std::span<const std::uint8_t> row) { return writer.WriteRow(row); }, progress);
    // A row refused is the writer's failure, which it has words for.
    if (problem.What == PictureProblem::Kind::RowRefused || (!problem && !writer.Finish()))
        return cannotWrite();
    return problem;
}

}  // namespace kzm
