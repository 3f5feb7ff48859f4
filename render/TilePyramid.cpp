#include "render/TilePyramid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/Threads.h"
#include "draw/Display.h"

namespace kzm {

namespace {

constexpr std::int64_t kSide = kPyramidTileSide;
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// Tiles kept from one walk for the pieces of a band, at most: 20 MiB of
// records, a band of a dense map of four layers 16,000 pixels wide. A band
// holding more is walked again for each of its pieces.
constexpr std::size_t kMaxKeptTiles = std::size_t{1} << 18;
// Tiles waiting for the sink's threads, at most; past that the drawing
// thread takes its own tile to the sink, which keeps it from running ahead.
constexpr std::size_t kMaxWaitingTiles = 16;

// Hands tiles to a sink on worker threads (one fewer than the cores, at
// least one), so that writing them overlaps drawing the next. Without
// threads, or when none can be started, the caller's thread runs the sink.
class TileHandOff {
public:
    explicit TileHandOff(const PyramidTileSink& sink) : Sink(sink)
    {
        if (!kHaveThreads)
            return;
        const unsigned cores = std::thread::hardware_concurrency();
        try {
            for (unsigned i = 0; i < std::max(1u, cores > 1 ? cores - 1 : 1); ++i)
                Workers.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer workers, or none: the caller's thread runs the rest.
        }
    }
    ~TileHandOff()
    {
        {
            const std::lock_guard<std::mutex> hold(Lock);
            Stopping = true;
        }
        Wake.notify_all();
        // A worker finishes the tile it holds; those still waiting are dropped.
        for (std::thread& worker : Workers)
            worker.join();
    }
    TileHandOff(const TileHandOff&) = delete;
    TileHandOff& operator=(const TileHandOff&) = delete;

    // False once the sink has refused any tile.
    bool Give(PyramidTile tile)
    {
        if (Refused)
            return false;
        if (!Workers.empty()) {
            std::unique_lock<std::mutex> hold(Lock);
            if (Waiting.size() < kMaxWaitingTiles) {
                Waiting.push_back(std::move(tile));
                hold.unlock();
                Wake.notify_one();
                return true;
            }
        }
        return Run(std::move(tile));
    }

    // Waits for every tile given; false when the sink refused any.
    bool Finish()
    {
        std::unique_lock<std::mutex> hold(Lock);
        Idle.wait(hold, [this] { return (Waiting.empty() && Busy == 0) || Refused; });
        return !Refused;
    }

private:
    bool Run(PyramidTile tile)
    {
        bool taken = false;
        try {
            taken = Sink(std::move(tile));
        } catch (...) {
            taken = false;
        }
        if (!taken)
            Refused = true;
        return taken;
    }

    void Work()
    {
        std::unique_lock<std::mutex> hold(Lock);
        for (;;) {
            Wake.wait(hold, [this] { return Stopping || !Waiting.empty(); });
            if (Stopping)
                return;
            PyramidTile tile = std::move(Waiting.front());
            Waiting.pop_front();
            ++Busy;
            hold.unlock();
            Run(std::move(tile));
            hold.lock();
            --Busy;
            Idle.notify_all();
        }
    }

    const PyramidTileSink& Sink;
    std::atomic<bool> Refused{false};
    std::mutex Lock;
    std::condition_variable Wake;
    std::condition_variable Idle;
    std::deque<PyramidTile> Waiting;
    int Busy = 0;
    bool Stopping = false;
    std::vector<std::thread> Workers;
};

// Places in a row (bands down the grid, pieces across a band), each side
// pixels long, marked where a run of pixels meets them. A run costs the
// same however many places it spans (its ends are counted, and summed once
// all are in), so that a tile scaled over millions of them is no slower to
// mark than one within a single place.
class PlacesMet {
public:
    PlacesMet(std::int64_t places, double side) : Ends(static_cast<std::size_t>(places) + 1), Side(side) {}
    // Pixels from to to, within the places.
    void Mark(double from, double to)
    {
        ++Ends[static_cast<std::size_t>(from / Side)];
        --Ends[static_cast<std::size_t>(std::ceil(to / Side))];
    }
    std::vector<bool> Met() const
    {
        std::vector<bool> met(Ends.size() - 1);
        std::int64_t runs = 0;
        for (std::size_t place = 0; place < met.size(); ++place)
            met[place] = (runs += Ends[place]) > 0;
        return met;
    }

private:
    std::vector<std::int32_t> Ends;  // runs starting at each place, less those ending before it
    double Side;
};

// Cuts a piece's rows into the deepest zoom's tiles and adds them to the
// levels a row of tiles at a time: across tiles from (firstX, firstY), all
// within the grid's columns. Pixels past the grid stay transparent.
class PieceCutter {
public:
    PieceCutter(PyramidLevels& levels, const MapRegion& grid, std::int64_t firstX, std::int64_t firstY,
                std::int64_t across)
        : Levels(levels), Grid(grid), FirstX(firstX), FirstY(firstY), Across(across)
    {}

    bool Row(std::span<const std::uint8_t> rgba)
    {
        const std::int64_t y = FirstY * kSide + RowsSeen++;
        const std::int64_t rowInTile = y % kSide;
        if (y - rowInTile >= Grid.Bottom)
            return true;  // a row of tiles wholly past the grid
        if (rowInTile == 0)
            Tiles.assign(static_cast<std::size_t>(Across), std::vector<std::uint8_t>(kPyramidTileBytes));
        if (y < Grid.Bottom)
            for (std::int64_t i = 0; i < Across; ++i) {
                const std::int64_t pixels = std::min(Grid.Right - (FirstX + i) * kSide, kSide);
                std::copy_n(rgba.begin() + i * kSide * 4, pixels * 4,
                            Tiles[static_cast<std::size_t>(i)].begin() + rowInTile * kSide * 4);
            }
        if (rowInTile == kSide - 1)
            for (std::int64_t i = 0; i < Across; ++i)
                if (!Levels.Add(FirstX + i, y / kSide, std::move(Tiles[static_cast<std::size_t>(i)])))
                    return false;
        return true;
    }

private:
    PyramidLevels& Levels;
    MapRegion Grid;
    std::int64_t FirstX, FirstY, Across;
    std::int64_t RowsSeen = 0;
    std::vector<std::vector<std::uint8_t>> Tiles;  // the row of tiles being filled
};

}  // namespace

// The tiles one walk found reaching into a band, for its pieces.
struct TilePyramid::BandTiles {
    bool Complete = true;     // the walk saw every tile
    bool Overflowed = false;  // more than kMaxKeptTiles: Kept is empty
    std::vector<TRKTile> Kept;
    std::vector<bool> DrawnColumns;  // pieces where a tile is drawn
};

TilePyramid::TilePyramid(TRKLevel& level, const WholeMapOptions& options, TileWalk tiles)
    : Level(level), Options(options), Tiles(std::move(tiles))
{
    Plan();
}

bool TilePyramid::ForEachTile(const TileVisit& visit) const
{
    return WalkTiles(Tiles, Level, visit);
}

void TilePyramid::Plan()
{
    if (!Level.Dimensions || !Level.Tilesets || !Level.Tiles) {
        Planned = {.What = PictureProblem::Kind::IncompleteLevel};
        return;
    }
    if (PictureProblem problem = MapGrid(Level, Grid)) {
        Planned = std::move(problem);
        return;
    }
    Deepest = kzm::DeepestZoom(Grid.Right, Grid.Bottom);
    ChoosePieces();
    // Each piece is a picture within 32-bit positions, as the engine's are.
    if (PieceColumns * PieceTiles * kSide > kInt32Max || Bands * PieceRows * kSide > kInt32Max) {
        Planned = {.What = PictureProblem::Kind::MapBeyondPositions};
        return;
    }
    if (!FindDrawnBands())
        Planned = {.What = PictureProblem::Kind::TilesUnreadable};
}

void TilePyramid::ChoosePieces()
{
    TilesAcross = (Grid.Right + kSide - 1) / kSide;
    TilesDown = (Grid.Bottom + kSide - 1) / kSide;
    const std::int64_t budget = Options.BandPixels > 0 ? Options.BandPixels : kBandPixels;
    // As wide as the display and the budget allow, at least a tile; then as
    // many rows of tiles as the budget leaves: the fewer the bands, the
    // fewer the walks of the tiles.
    const std::int64_t widest =
        std::max<std::int64_t>(1, std::min<std::int64_t>(kMaxOffscreenSide, budget / kSide) / kSide);
    PieceColumns = (TilesAcross + widest - 1) / widest;
    PieceTiles = (TilesAcross + PieceColumns - 1) / PieceColumns;
    PieceRows = std::clamp<std::int64_t>(budget / (PieceTiles * kSide * kSide), 1, kMaxOffscreenSide / kSide);
    PieceRows = std::min(PieceRows, TilesDown);
    Bands = (TilesDown + PieceRows - 1) / PieceRows;
}

std::optional<MapQuad> TilePyramid::Reach(const TRKTile& tile, const TilesetIndex& tilesets) const
{
    std::optional<MapQuad> quad = DrawnQuad(tile, Options, Level.Dimensions->LayerCount, tilesets);
    if (!quad)
        return std::nullopt;
    // A pixel either side for the quad's snapping to whole pixels, and
    // clamped to the grid in floating point, which holds any scale.
    const auto width = static_cast<double>(Grid.Right);
    const auto height = static_cast<double>(Grid.Bottom);
    quad->Left = std::clamp(std::floor(quad->Left) - 1, 0.0, width);
    quad->Top = std::clamp(std::floor(quad->Top) - 1, 0.0, height);
    quad->Right = std::clamp(std::ceil(quad->Right) + 1, 0.0, width);
    quad->Bottom = std::clamp(std::ceil(quad->Bottom) + 1, 0.0, height);
    if (quad->Left >= quad->Right || quad->Top >= quad->Bottom)
        return std::nullopt;
    return quad;
}

bool TilePyramid::FindDrawnBands()
{
    for (const Ref<Object>& entry : Level.Tilesets->Entries())
        if (const TRKTileset* tileset = As<TRKTileset>(entry); tileset && tileset->Image)
            TallestFrame = std::max(TallestFrame, static_cast<double>(tileset->Image->FrameHeight));
    const TilesetIndex tilesets(*Level.Tilesets);
    PlacesMet bands(Bands, static_cast<double>(PieceRows * kSide));
    const bool walked = ForEachTile([&](const TRKTile& tile) {
        Survey.Add(tile);
        if (const std::optional<MapQuad> reach = Reach(tile, tilesets))
            bands.Mark(reach->Top, reach->Bottom);
    });
    DrawnBands = Options.Background ? std::vector<bool>(static_cast<std::size_t>(Bands), true) : bands.Met();
    return walked;
}

TilePyramid::BandTiles TilePyramid::WalkBand(std::int64_t band) const
{
    BandTiles found;
    const TilesetIndex tilesets(*Level.Tilesets);
    const auto bandTop = static_cast<double>(band * PieceRows * kSide);
    const auto bandBottom = static_cast<double>((band + 1) * PieceRows * kSide);
    PlacesMet columns(PieceColumns, static_cast<double>(PieceTiles * kSide));
    found.Complete = ForEachTile([&](const TRKTile& tile) {
        // Most tiles lie far from the band: a bound from the tallest frame
        // spares them the look-up of their tileset.
        const double near = TallestFrame * std::fabs(static_cast<double>(tile.ScaleY)) + 2;
        if (tile.Y + near < bandTop || tile.Y - near > bandBottom)
            return;
        const std::optional<MapQuad> reach = Reach(tile, tilesets);
        if (!reach || reach->Bottom <= bandTop || reach->Top >= bandBottom)
            return;
        if (!found.Overflowed) {
            found.Overflowed = found.Kept.size() == kMaxKeptTiles;
            if (found.Overflowed)
                found.Kept = {};
            else
                found.Kept.push_back(tile);
        }
        columns.Mark(reach->Left, reach->Right);
    });
    found.DrawnColumns =
        Options.Background ? std::vector<bool>(static_cast<std::size_t>(PieceColumns), true) : columns.Met();
    return found;
}

PictureProblem TilePyramid::Draw(const PyramidTileSink& sink, const PictureProgress& progress) const
{
    if (Planned)
        return Planned;
    OffscreenDisplay display(static_cast<int>(PieceTiles * kSide), static_cast<int>(PieceRows * kSide));
    if (!display.IsOpen())
        return {.What = PictureProblem::Kind::NoDisplay, .Width = static_cast<double>(PieceTiles * kSide)};
    TileHandOff handOff(sink);
    PyramidLevels levels(Deepest, [&handOff](PyramidTile tile) { return handOff.Give(std::move(tile)); });
    constexpr PictureProblem::Kind kRefused = PictureProblem::Kind::TileRefused;
    for (std::int64_t band = 0; band < Bands; ++band) {
        if (!DrawnBands[static_cast<std::size_t>(band)])
            continue;
        if (!levels.FinishRowsAbove(band * PieceRows))
            return {.What = kRefused};
        const BandTiles tiles = WalkBand(band);
        if (!tiles.Complete)
            return {.What = PictureProblem::Kind::TilesUnreadable};
        for (std::int64_t column = 0; column < PieceColumns; ++column)
            if (tiles.DrawnColumns[static_cast<std::size_t>(column)])
                if (PictureProblem problem = DrawPiece(display, band, column, tiles, levels))
                    return problem;
        if (progress)
            progress(static_cast<int>(std::min(Grid.Bottom, (band + 1) * PieceRows * kSide)));
    }
    if (!levels.Finish() || !handOff.Finish())
        return {.What = kRefused};
    return {};
}

PictureProblem TilePyramid::DrawPiece(OffscreenDisplay& display, std::int64_t band, std::int64_t column,
                                      const BandTiles& tiles, PyramidLevels& levels) const
{
    const std::int64_t firstX = column * PieceTiles;
    const std::int64_t firstY = band * PieceRows;
    WholeMapOptions piece = Options;
    piece.Scale = 1.0;
    piece.TileSize = piece.Size = 0;
    piece.FitTiles = false;
    piece.Region =
        MapRegion{firstX * kSide, firstY * kSide, (firstX + PieceTiles) * kSide, (firstY + PieceRows) * kSide};
    piece.Within = Grid;
    TileWalk walk = Tiles;
    if (!tiles.Overflowed)
        walk = [&tiles](const TileVisit& visit) {
            for (const TRKTile& tile : tiles.Kept)
                visit(tile);
            return true;
        };
    const WholeMapPicture picture(Level, piece, std::move(walk), &Survey);
    PieceCutter cutter(levels, Grid, firstX, firstY, std::min(PieceTiles, TilesAcross - firstX));
    PictureProblem problem = picture.DrawBand(display, 0, display.Height(),
                                              [&cutter](std::span<const std::uint8_t> row) { return cutter.Row(row); });
    if (problem.What == PictureProblem::Kind::RowRefused)
        problem = {.What = PictureProblem::Kind::TileRefused};
    return problem;
}

}  // namespace kzm
