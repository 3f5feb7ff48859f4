#include "render/WholeMapPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <unordered_map>

#include "image/PngRowWriter.h"
#include "platform/Display.h"
#include "render/Camera.h"
#include "render/EngineSetUp.h"
#include "render/TMapEngine.h"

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

std::string Number(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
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

WholeMapPicture::WholeMapPicture(TRKLevel& level, const WholeMapOptions& options, TileWalk tiles,
                                 const TileSurvey* survey)
    : Level(level), Options(options), Tiles(std::move(tiles))
{
    Plan(survey);
}

bool WholeMapPicture::ForEachTile(const TileVisit& visit) const
{
    if (Tiles)
        return Tiles(visit);
    for (const Ref<Object>& entry : Level.Tiles->Entries())
        if (const TRKTile* tile = As<TRKTile>(entry))
            visit(*tile);
    return true;
}

void WholeMapPicture::Fail(ProblemKind kind, std::string why)
{
    Kind = kind;
    Why = std::move(why);
}

bool WholeMapPicture::DrawsLayer(std::int64_t layer) const
{
    if (layer < 0 || layer >= Level.Dimensions->LayerCount)
        return false;
    if (!Options.ShownLayers.empty() && !Contains(Options.ShownLayers, layer))
        return false;
    return !Contains(Options.HiddenLayers, layer);
}

void WholeMapPicture::Plan(const TileSurvey* survey)
{
    if (!Level.Dimensions || !Level.Tilesets || !Level.Tiles) {
        Fail(ProblemKind::Map, "the level is incomplete");
        return;
    }
    const TRKMapDimensions& dimensions = *Level.Dimensions;

    // The quads of the tiles that will be drawn, for fitting. The image is
    // the one the engine finds, looked up once per tileset Id.
    TMapEngine lookup;
    std::unordered_map<std::int32_t, Ref<Image>> images;
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    TileSurvey walked;
    if (!survey || Options.FitTiles) {
        const bool complete = ForEachTile([&](const TRKTile& tile) {
            walked.Add(tile);
            if (!Options.FitTiles || !DrawsLayer(tile.Layer))
                return;
            auto [found, added] = images.try_emplace(tile.TilesetId);
            if (added)
                found->second = lookup.FindTilesetImage(Level.Tilesets, tile);
            const Image* image = found->second.get();
            if (!image || tile.Frame < 0 || tile.Frame >= image->FrameCount || image->FrameWidth <= 0 ||
                image->FrameHeight <= 0)
                return;
            const double width = static_cast<double>(image->FrameWidth) * tile.ScaleX;
            const double height = static_cast<double>(image->FrameHeight) * tile.ScaleY;
            if (width == 0.0 || height == 0.0 || !std::isfinite(width) || !std::isfinite(height))
                return;
            const double x = tile.X;
            const double y = tile.Y;
            minX = std::min({minX, x, x + width});
            maxX = std::max({maxX, x, x + width});
            minY = std::min({minY, y, y + height});
            maxY = std::max({maxY, y, y + height});
        });
        if (!complete) {
            Fail(ProblemKind::Map, "the map's tiles could not be read again");
            return;
        }
        survey = &walked;
    }
    for (std::int32_t layer : survey->Layers())
        if (DrawsLayer(layer))
            Layers.push_back(layer);
    InLayerOrder = survey->InLayerOrder();
    TileCount = survey->Count();

    if (Options.FitTiles) {
        if (!(minX <= maxX)) {
            Fail(ProblemKind::Map, "no tile of the layers drawn has an image and a frame to draw: nothing to fit");
            return;
        }
        // A tile scaled by a huge factor reaches past any position the
        // engine can hold; checked before the conversion, which would
        // otherwise overflow.
        if (minX < kInt32Min || minY < kInt32Min || maxX > kInt32Max || maxY > kInt32Max) {
            Fail(ProblemKind::Map, "the tiles span more than 32-bit pixel positions can hold");
            return;
        }
        Left = static_cast<std::int64_t>(std::floor(minX));
        Top = static_cast<std::int64_t>(std::floor(minY));
        Right = static_cast<std::int64_t>(std::ceil(maxX));
        Bottom = static_cast<std::int64_t>(std::ceil(maxY));
    } else {
        Right = std::int64_t{dimensions.Columns} * dimensions.TileWidth;
        Bottom = std::int64_t{dimensions.Rows} * dimensions.TileHeight;
        if (dimensions.Columns <= 0 || dimensions.Rows <= 0 || dimensions.TileWidth <= 0 ||
            dimensions.TileHeight <= 0) {
            Fail(ProblemKind::Map, "the map's grid is empty (" + std::to_string(dimensions.Columns) + " x " +
                                       std::to_string(dimensions.Rows) + " cells of " +
                                       std::to_string(dimensions.TileWidth) + " x " +
                                       std::to_string(dimensions.TileHeight) +
                                       " pixels): --fit-tiles pictures the tiles wherever they lie");
            return;
        }
    }
    // The engine works in 32-bit positions.
    if (Left < kInt32Min || Top < kInt32Min || Right > kInt32Max || Bottom > kInt32Max || Right <= Left ||
        Bottom <= Top) {
        Fail(ProblemKind::Map, "the map spans more than 32-bit pixel positions can hold");
        return;
    }

    const double width = static_cast<double>(Right - Left);
    const double height = static_cast<double>(Bottom - Top);
    if (Options.Size > 0) {
        PictureScale = std::min(Options.Size / width, Options.Size / height);
    } else if (Options.TileSize > 0) {
        if (dimensions.TileWidth <= 0) {
            Fail(ProblemKind::Map, "the map's grid cells are " + std::to_string(dimensions.TileWidth) +
                                       " pixels wide: --tilesize needs a width above 0");
            return;
        }
        PictureScale = static_cast<double>(Options.TileSize) / dimensions.TileWidth;
    } else {
        PictureScale = Options.Scale;
    }
    if (!(PictureScale > 0.0 && PictureScale <= kMaxPictureScale)) {
        Fail(ProblemKind::Usage, "the picture's scale would be " + Number(PictureScale) +
                                     ": it must be above 0 and at most " + Number(kMaxPictureScale));
        return;
    }
    const double pictureWidth = std::max(1.0, std::round(width * PictureScale));
    const double pictureHeight = std::max(1.0, std::round(height * PictureScale));
    if (pictureWidth > kMaxPictureSide || pictureHeight > kMaxPictureSide) {
        Fail(ProblemKind::Usage, "a picture of " + Number(pictureWidth) + " x " + Number(pictureHeight) +
                                     " pixels is larger than the limit of " + std::to_string(kMaxPictureSide) +
                                     " a side: use --scale, --tilesize or --size");
        return;
    }
    PictureWidth = static_cast<int>(pictureWidth);
    PictureHeight = static_cast<int>(pictureHeight);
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

bool WholeMapPicture::Draw(const PictureRowSink& sink) const
{
    if (Kind != ProblemKind::None)
        return false;
    const int width = PictureWidth;
    const int height = PictureHeight;
    const int bandRows = BandRows();

    OffscreenDisplay display(width, bandRows);
    if (!display.IsOpen())
        return false;

    // The engine aimed at the picture's rectangle of the map, each band
    // shifted up by the rows above it.
    const ViewRect area{static_cast<std::int32_t>(Left), static_cast<std::int32_t>(Top),
                        static_cast<std::int32_t>(Right), static_cast<std::int32_t>(Bottom)};
    const Camera camera{static_cast<double>(Left), static_cast<double>(Top), PictureScale};
    TMapEngine engine;
    SetUpEngine(engine, Level, area);

    // With layers left out, only the layers that hold drawn tiles, found
    // while planning: LayerCount may be in the billions.
    const bool everyLayer = Options.HiddenLayers.empty() && Options.ShownLayers.empty();

    const auto background = Options.Background.value_or(std::array<std::uint8_t, 3>{0, 0, 0});
    const std::uint8_t alpha = Options.Background ? 255 : 0;
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    for (int top = 0; top < height; top += bandRows) {
        // The last band overlaps the one before rather than run past the
        // picture's bottom edge.
        const int surfaceTop = std::min(top, height - bandRows);
        const int rows = std::min(bandRows, height - top);
        display.ClearTo(background[0], background[1], background[2], alpha);
        SetBlendMode(kBlendAlpha);
        SetDrawSmoothing(Options.Smoothing);
        AimAt(engine, area, camera, surfaceTop);
        if (Tiles) {
            if (!DrawWalkedBand(engine)) {
                TilesChanged = true;
                return false;
            }
        } else if (everyLayer) {
            engine.Draw();
        } else {
            for (std::int32_t layer : Layers)
                engine.DrawLayer(layer);
        }
        for (int row = top; row < top + rows; row += kReadRows) {
            const int count = std::min(kReadRows, top + rows - row);
            // Over a background every pixel is opaque, whatever alpha the
            // blending left in it.
            const std::vector<std::uint8_t> pixels = Options.Background
                                                         ? display.ReadPixels(row - surfaceTop, count)
                                                         : display.ReadPixelsWithAlpha(row - surfaceTop, count);
            if (pixels.empty())
                return false;
            for (int i = 0; i < count; ++i)
                if (!sink(std::span<const std::uint8_t>(pixels).subspan(static_cast<std::size_t>(i) * rowBytes,
                                                                        rowBytes)))
                    return false;
        }
    }
    return true;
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

bool WholeMapPicture::SavePng(const String& path, std::string& error) const
{
    if (Kind != ProblemKind::None) {
        error = Why;
        return false;
    }
    PngRowWriter writer(path, PictureWidth, PictureHeight, true);
    if (!writer.IsOpen()) {
        error = writer.Error();
        return false;
    }
    if (!Draw([&writer](std::span<const std::uint8_t> row) { return writer.WriteRow(row); })) {
        error = !writer.IsOpen() ? writer.Error()
                : TilesChanged   ? "the map's tiles could not be read again"
                                 : "cannot make an offscreen display " + std::to_string(PictureWidth) + " pixels wide";
        return false;
    }
    if (!writer.Finish()) {
        error = writer.Error();
        return false;
    }
    return true;
}

}  // namespace kzm
