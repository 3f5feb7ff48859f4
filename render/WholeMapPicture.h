// A picture of a whole map, for a wiki, a mini-map or a review: every tile
// drawn by the engine where it would draw it with the view's left and top at
// 0 and no scroll, layer by layer, the whole picture scaled as asked.
//
// The picture is drawn in bands on an offscreen display and handed on row by
// row, so its memory stays bounded (a band of at most kBandPixels pixels)
// whatever its size. The display's view snaps every quad to whole picture
// pixels before it moves it onto a band, so a tile cut by a band's edge gets
// the pixels it would get on one large display.
//
// Error policy: what cannot be pictured (an empty grid, no tile to fit, a
// scale or size out of range) is found when the picture is planned and
// reported by Problem() as a value, a kind and the numbers it speaks of,
// which the caller puts in its own words; drawing then does nothing. Drawing
// fails only when a band display cannot be made, the tiles cannot be walked
// again, the row sink refuses a row or the file cannot be written.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/String.h"
#include "mapdata/TRKLevel.h"
#include "mapdata/TileAnimations.h"
#include "render/TileFate.h"

namespace kzm {

class OffscreenDisplay;
class TMapEngine;

// The largest picture, in either direction.
constexpr int kMaxPictureSide = 32768;
// The largest scale of the whole picture.
constexpr double kMaxPictureScale = 16.0;
// One band's offscreen display holds at most this many pixels (64 MiB).
constexpr std::int64_t kBandPixels = std::int64_t{1} << 24;

// A rectangle of map pixels: left and top inclusive, right and bottom not.
struct MapRegion {
    std::int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct WholeMapOptions {
    // How large: Size, when given, wins over TileSize, which wins over Scale.
    double Scale = 1.0;  // above 0, at most kMaxPictureScale
    int TileSize = 0;    // above 0: the scale that makes a grid cell this many pixels wide
    int Size = 0;        // above 0: the picture fits within Size x Size, keeping its shape
    // Layers are the tiles' Layer numbers; only layers 0 to LayerCount - 1
    // are ever drawn, as the engine's Draw does.
    std::vector<std::int32_t> HiddenLayers{};
    std::vector<std::int32_t> ShownLayers{};  // empty: every layer
    bool Smoothing = true;                    // linear filtering; nearest texel when false
    // The smallest rectangle that holds every drawn tile instead of the grid
    // (Columns x TileWidth by Rows x TileHeight from the map's origin).
    bool FitTiles = false;
    // The map pixels to picture, left and top inclusive, right and bottom
    // not: wins over FitTiles and the grid. Two maps pictured over one region
    // at one scale give pictures of one size, pixel for pixel.
    std::optional<MapRegion> Region{};
    // The larger picture this one is a piece of, in map pixels: the engine
    // culls the tiles against it rather than against the rectangle
    // pictured, so that pieces drawn one at a time join into that picture
    // pixel for pixel (a scaled tile reaching into a piece from far outside
    // it is drawn in the piece as in the whole). Within 32-bit positions, as
    // the map's grid is. None: the rectangle pictured.
    std::optional<MapRegion> Within{};
    // Red, green, blue under every pixel; none leaves uncovered pixels
    // transparent.
    std::optional<std::array<std::uint8_t, 3>> Background{};
    // The map's tile animations and the moment pictured, in milliseconds
    // from their start (TMapEngine::SetAnimations); none pictures the stills.
    Ref<const TileAnimations> Animations{};
    std::int64_t AnimationTime = 0;
    // Pixels of one band's display; 0 is kBandPixels. Tests make it small.
    std::int64_t BandPixels = 0;
};

// Whether a picture with these options draws the layer: Layer numbers 0 to
// layerCount - 1 only, as the engine's Draw, shown and not hidden.
bool DrawsLayer(const WholeMapOptions& options, std::int64_t layer, std::int32_t layerCount);

// Map pixels, in fractions where a scale leaves them.
struct MapQuad {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};
// What a tile's frame covers at its scale from its X and Y (a mirrored
// tile's too) when a picture with these options draws it; none when such a
// picture draws nothing of it: its layer left out, a fault that shows
// nothing (render/TileFate.h), or a frame of no size. Where it lies against
// the picture (the engine's cull) is not looked at.
std::optional<MapQuad> DrawnQuad(const TRKTile& tile, const WholeMapOptions& options, std::int32_t layerCount,
                                 const TilesetIndex& tilesets);

// Hands every tile of a map to visit, in list order; false when the tiles
// could not all be walked (the map file failed or changed). The tile is good
// until visit returns.
using TileVisit = std::function<void(const TRKTile& tile)>;
using TileWalk = std::function<bool(const TileVisit& visit)>;

// Walks a map's tiles with walk when there is one (a map streamed from its
// file), or over the level's own list.
bool WalkTiles(const TileWalk& walk, const TRKLevel& level, const TileVisit& visit);

// What a walk of a map's tiles tells the picture's plan, gathered by
// whoever walks them first (a tool's read of the file) so that the picture
// need not walk them once more: the layers that hold a tile, whether the
// layers never go down in list order, and how many tiles there are.
class TileSurvey {
public:
    void Add(const TRKTile& tile);
    // Every layer that holds a tile, ascending.
    std::vector<std::int32_t> Layers() const;
    bool InLayerOrder() const { return InOrder; }
    std::int64_t Count() const { return Tiles; }

private:
    // Most tiles repeat the layer of the one before: the list stays short
    // until it is sorted, which it is whenever it grows long.
    mutable std::vector<std::int32_t> Seen;
    std::size_t SortAt = 4096;
    bool InOrder = true;
    std::int64_t Tiles = 0;
};

// Receives the picture's rows top first, each Width x 4 bytes of RGBA;
// false stops the drawing.
using PictureRowSink = std::function<bool(std::span<const std::uint8_t> rgba)>;
// Told how many of the picture's rows are done after each band.
using PictureProgress = std::function<void(int rowsDone)>;

// What went wrong with a picture, as a value: the kind, and the numbers that
// kind speaks of (the others stay 0).
struct PictureProblem {
    enum class Kind {
        None,
        IncompleteLevel,       // the level lacks its dimensions or one of its lists
        TilesUnreadable,       // a walk of the tiles did not complete: the file failed or changed
        NothingToFit,          // fitting the tiles, and no drawn tile has an image and a frame
        TilesBeyondPositions,  // the fitted tiles reach past 32-bit pixel positions
        EmptyGrid,             // no cells, or cells of no size: Columns, Rows, TileWidth, TileHeight
        MapBeyondPositions,    // the grid reaches past 32-bit pixel positions
        EmptyRegion,           // the region asked for holds no pixel
        NoCellWidth,           // a tile size asked of cells TileWidth pixels wide (0 or less)
        ScaleOutOfRange,       // the picture's scale would be Scale
        TooLarge,              // a picture of Width x Height pixels, past kMaxPictureSide
        // An animated picture of frames of Width x Height pixels, past the
        // bounds of image/AnimatedPictureWriter.h (a side, a frame's pixels,
        // every frame's together, the count of frames).
        TooLargeToAnimate,
        NoDisplay,    // no offscreen display Width pixels wide could be made
        RowRefused,   // the row sink refused a row
        TileRefused,  // a tile pyramid's sink refused a tile
        CannotWrite,  // the PNG file failed: FileError says why
    };
    Kind What = Kind::None;
    std::int32_t Columns = 0, Rows = 0, TileWidth = 0, TileHeight = 0;
    double Scale = 0;
    double Width = 0, Height = 0;
    std::string FileError{};

    explicit operator bool() const { return What != Kind::None; }
    // The options ask for what this map cannot give (a scale or size out of
    // range), rather than the map or the drawing failing.
    bool OfTheOptions() const
    {
        return What == Kind::ScaleOutOfRange || What == Kind::TooLarge || What == Kind::TooLargeToAnimate;
    }
};

// The map's grid, Columns x TileWidth by Rows x TileHeight map pixels from
// the map's origin, into grid; or what keeps it from being pictured:
// IncompleteLevel without dimensions, EmptyGrid, MapBeyondPositions.
PictureProblem MapGrid(const TRKLevel& level, MapRegion& grid);

class WholeMapPicture {
public:
    // Plans the picture: its rectangle of the map, its scale and size. The
    // level's tilesets should have their images: a tile without one is not
    // drawn and takes no part in fitting. The level must outlive the picture.
    // The tiles are the level's own list, or with tiles given, those that
    // walk hands on (the level's list is then not used): a map streamed from
    // its file, walked once to plan (unless surveyed) and then once per band
    // and drawn layer (once per band when the layers come in order), so that
    // memory never holds the map's tiles.
    // A survey of the walk's tiles spares the plan its walk, unless the
    // picture fits the tiles.
    WholeMapPicture(TRKLevel& level, const WholeMapOptions& options, TileWalk tiles = {},
                    const TileSurvey* survey = nullptr);

    // What planning found that cannot be pictured; none when it can.
    const PictureProblem& Problem() const { return Planned; }
    int Width() const { return PictureWidth; }
    int Height() const { return PictureHeight; }
    double Scale() const { return PictureScale; }
    // The map pixels shown: left and top inclusive, right and bottom not.
    std::int64_t MapLeft() const { return Left; }
    std::int64_t MapTop() const { return Top; }
    std::int64_t MapRight() const { return Right; }
    std::int64_t MapBottom() const { return Bottom; }

    // Draws the picture band by band and hands every row to the sink. Opens
    // (and at the end closes) an offscreen display: a window display open
    // before is closed. Returns what went wrong, none when every row was
    // handed on: planning's problem, or NoDisplay, TilesUnreadable or
    // RowRefused.
    [[nodiscard]] PictureProblem Draw(const PictureRowSink& sink, const PictureProgress& progress = {}) const;
    // Draws into an RGBA PNG written row by row; the file appears only when
    // complete. Returns what went wrong, as Draw, or CannotWrite.
    [[nodiscard]] PictureProblem SavePng(const std::filesystem::path& path, const PictureProgress& progress = {}) const;

    // Rows of one band: within the band budget, and fewer where compressing
    // a band while the next is drawn pays for the extra walk.
    int BandRows() const;
    // One band, for a caller that draws several pictures of one size a band
    // at a time (a comparison of two maps): rows top to top + rows - 1, drawn
    // on display (Width() wide, at most Height() high and at least rows) and
    // handed to the sink. The display is the caller's, so two pictures can
    // take turns on it. Returns what went wrong, as Draw.
    [[nodiscard]] PictureProblem DrawBand(OffscreenDisplay& display, int top, int rows,
                                          const PictureRowSink& sink) const;

private:
    bool DrawsLayer(std::int64_t layer) const { return kzm::DrawsLayer(Options, layer, Level.Dimensions->LayerCount); }
    bool ForEachTile(const TileVisit& visit) const;
    // The plan's steps, each leaving a problem in Planned when it finds one.
    void Plan(const TileSurvey* survey);
    // The layers drawn, and with FitTiles the rectangle the drawn tiles
    // cover; walks the tiles unless a survey tells what the plan needs.
    struct Extent;
    Extent Survey(const TileSurvey* survey);
    void ChooseRectangle(const Extent& extent);
    void ChooseScale();
    void ChooseSize();
    // One band's tiles when they are walked: each drawn layer in turn, or
    // every drawn tile in one walk when they come in ascending layers.
    bool DrawWalkedBand(TMapEngine& engine) const;
    void Fail(PictureProblem problem) { Planned = std::move(problem); }

    TRKLevel& Level;
    WholeMapOptions Options;
    TileWalk Tiles;
    // The layers drawn that hold a tile, in ascending order.
    std::vector<std::int32_t> Layers;
    // True when the tiles' layers never go down in list order, as an import
    // writes them: list order is then already the drawing order.
    bool InLayerOrder = true;
    // Tiles walked, drawn or not: what each band's walk costs.
    std::int64_t TileCount = 0;
    PictureProblem Planned;
    std::int64_t Left = 0;
    std::int64_t Top = 0;
    std::int64_t Right = 0;
    std::int64_t Bottom = 0;
    double PictureScale = 1.0;
    int PictureWidth = 0;
    int PictureHeight = 0;
};

}  // namespace kzm
