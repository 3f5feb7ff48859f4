// kzm diff A B -o DIFF.png [--scale S | --size N] [--json]
//
// What a change to a map changed, for a review: both maps drawn whole over
// the union of their grids, band by band as render --whole draws them (so
// memory stays bounded at any size), compared pixel by pixel. Writes a
// picture of B with the changed pixels marked and the rest dimmed, and says
// how many pixels changed and where, in a few boxes of map pixels and cells.
// Exit status as diff's: 0 equal, 1 different, 2 a usage error or a map that
// cannot be read or pictured.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "draw/Display.h"
#include "image/Image.h"
#include "image/PngRowWriter.h"
#include "interop/TiledImport.h"
#include "interop/TiledMap.h"
#include "render/PictureDiff.h"
#include "render/WholeMapPicture.h"
#include "tools/Command.h"
#include "tools/Options.h"
#include "tools/PictureWords.h"
#include "tools/Progress.h"
#include "tools/StreamedMap.h"

namespace kzm::tool {

namespace {

constexpr int kTrouble = 2;

struct DiffOptions {
    std::string First;
    std::string Second;
    std::string Out;
    double Scale = 1.0;
    int Size = 0;
    bool AsJson = false;
    bool Quiet = false;
};

// One side of the comparison: a .kzm streamed from its file, or a Tiled map
// imported in memory (nothing is written beside it).
class DiffSide {
public:
    // Throws std::runtime_error with the reason when the map cannot be read.
    explicit DiffSide(const std::string& path);

    TRKLevel& Level() const { return Streamed ? Streamed->Level() : *Imported->Level; }
    TileWalk Walk() const;
    const TileSurvey& Survey() const { return Surveyed; }
    // The grid's rectangle in map pixels; empty for an empty grid.
    MapRegion Grid() const;

private:
    void Import(const std::string& path);

    // Walks hand the tiles of one or the other; the side is never moved.
    std::optional<StreamedMap> Streamed;
    std::optional<interop::ImportResult> Imported;
    TileSurvey Surveyed;
};

DiffSide::DiffSide(const std::string& path)
{
    if (interop::HasMapExtension(path)) {
        Import(path);
        return;
    }
    Streamed.emplace(path, [this](const TRKTile& tile) { Surveyed.Add(tile); });
    if (Streamed->Errored())
        throw std::runtime_error(CannotReadText(path, ToUtf8(Streamed->Outcome().FailureText)));
    AttachImagesBesideMap(Streamed->Level(), path, {});
}

void DiffSide::Import(const std::string& path)
{
    try {
        Imported = interop::ImportTiledMap(interop::ReadTiledMap(path));
    } catch (const interop::TiledError& error) {
        throw std::runtime_error(error.what());
    }
    // The atlases as the tools load them from the files an import writes:
    // the same PNGs, decoded and cut the same way.
    const auto& tilesets = Imported->Level->Tilesets->Entries();
    for (std::size_t id = 0; id < Imported->Atlases.size() && id < tilesets.size(); ++id) {
        const interop::AtlasPicture& atlas = Imported->Atlases[id];
        const auto tileset = As<TRKTileset>(tilesets[id]);
        const std::vector<std::uint8_t> png = EncodePng(atlas.Width, atlas.Height, atlas.Rgba, true);
        const int columns = atlas.Width / tileset->FrameWidth;
        const int count = columns * (atlas.Height / tileset->FrameHeight);
        tileset->Image = DecodeImageStrip(png, tileset->FrameWidth, tileset->FrameHeight, 0, count, kDefaultImageFlags);
        tileset->FrameCount = count;
    }
    Imported->Tiles.ForEach([this](const TRKTile& tile) { Surveyed.Add(tile); });
}

TileWalk DiffSide::Walk() const
{
    if (Streamed)
        return [this](const TileVisit& visit) { return Streamed->Walk(visit); };
    return [this](const TileVisit& visit) {
        Imported->Tiles.ForEach(visit);
        return true;
    };
}

MapRegion DiffSide::Grid() const
{
    const TRKMapDimensions& d = *Level().Dimensions;
    if (d.Columns <= 0 || d.Rows <= 0 || d.TileWidth <= 0 || d.TileHeight <= 0)
        return {};
    return {0, 0, std::int64_t{d.Columns} * d.TileWidth, std::int64_t{d.Rows} * d.TileHeight};
}

// Both grids in one rectangle; empty when both are.
MapRegion UnionOf(const MapRegion& a, const MapRegion& b)
{
    const auto empty = [](const MapRegion& r) { return r.Right <= r.Left || r.Bottom <= r.Top; };
    if (empty(a))
        return b;
    if (empty(b))
        return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// A box of picture pixels in map pixels and cells.
struct ChangedArea {
    MapRegion Pixels;
    MapRegion Cells;
};

ChangedArea InMap(const PixelBox& box, const WholeMapPicture& picture, std::int32_t cellWidth, std::int32_t cellHeight)
{
    const double scale = picture.Scale();
    const auto floorTo = [](double v) { return static_cast<std::int64_t>(std::floor(v)); };
    const auto ceilTo = [](double v) { return static_cast<std::int64_t>(std::ceil(v)); };
    ChangedArea area;
    area.Pixels = {picture.MapLeft() + floorTo(box.Left / scale), picture.MapTop() + floorTo(box.Top / scale),
                   std::min(picture.MapRight(), picture.MapLeft() + ceilTo(box.Right / scale)),
                   std::min(picture.MapBottom(), picture.MapTop() + ceilTo(box.Bottom / scale))};
    const auto cellOf = [](std::int64_t v, std::int32_t size) {
        return size > 0 ? (v >= 0 ? v / size : -((-v + size - 1) / size)) : 0;
    };
    area.Cells = {cellOf(area.Pixels.Left, cellWidth), cellOf(area.Pixels.Top, cellHeight),
                  cellOf(area.Pixels.Right - 1, cellWidth) + 1, cellOf(area.Pixels.Bottom - 1, cellHeight) + 1};
    return area;
}

void PrintText(const DiffOptions& options, const PictureDiff& diff, const WholeMapPicture& picture,
               const std::vector<ChangedArea>& areas)
{
    const std::int64_t pixels = std::int64_t{picture.Width()} * picture.Height();
    if (diff.ChangedPixels() == 0) {
        std::cout << options.First << " and " << options.Second << " draw the same " << picture.Width() << " x "
                  << picture.Height() << " picture\n";
        return;
    }
    std::cout << options.First << " and " << options.Second << " differ: " << diff.ChangedPixels() << " of " << pixels
              << " pixels changed in a " << picture.Width() << " x " << picture.Height() << " picture\n";
    // Pixels as render --whole's bounds are given (right and bottom not
    // included); cells by the first and last cell changed.
    for (const ChangedArea& area : areas)
        std::cout << "changed: map pixels x " << area.Pixels.Left << " to " << area.Pixels.Right << ", y "
                  << area.Pixels.Top << " to " << area.Pixels.Bottom << "; cells (" << area.Cells.Left << ", "
                  << area.Cells.Top << ") to (" << area.Cells.Right - 1 << ", " << area.Cells.Bottom - 1 << ")\n";
}

void PrintJson(const PictureDiff& diff, const WholeMapPicture& picture, const std::vector<ChangedArea>& areas)
{
    using Json = nlohmann::ordered_json;
    const auto rect = [](const MapRegion& r) {
        return Json{{"left", r.Left}, {"top", r.Top}, {"right", r.Right}, {"bottom", r.Bottom}};
    };
    Json changed = Json::array();
    for (const ChangedArea& area : areas)
        changed.push_back(Json{{"map_pixels", rect(area.Pixels)}, {"cells", rect(area.Cells)}});
    const Json out{{"equal", diff.ChangedPixels() == 0},
                   {"width", picture.Width()},
                   {"height", picture.Height()},
                   {"scale", picture.Scale()},
                   {"map", rect({picture.MapLeft(), picture.MapTop(), picture.MapRight(), picture.MapBottom()})},
                   {"changed_pixels", diff.ChangedPixels()},
                   {"changed", std::move(changed)}};
    std::cout << out.dump(2) << '\n';
}

// Draws both pictures a band at a time on one display and compares them,
// writing the marked picture. A problem when drawing or writing failed.
PictureProblem Compare(const WholeMapPicture& first, const WholeMapPicture& second, const std::string& out,
                       PictureDiff& diff, Progress& progress)
{
    const int width = second.Width();
    const int height = second.Height();
    PngRowWriter writer(out, width, height, true);
    if (!writer.IsOpen())
        return {.What = PictureProblem::Kind::CannotWrite, .FileError = writer.Error()};
    OffscreenDisplay display(width, std::min(first.BandRows(), second.BandRows()));
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> band(static_cast<std::size_t>(display.Height()) * rowBytes);
    std::vector<std::uint8_t> marked(rowBytes);
    progress.Stage("comparing", height);
    for (int top = 0; top < height; top += display.Height()) {
        const int rows = std::min(display.Height(), height - top);
        std::size_t at = 0;
        PictureProblem problem = first.DrawBand(display, top, rows, [&](std::span<const std::uint8_t> row) {
            std::copy(row.begin(), row.end(), band.begin() + static_cast<std::ptrdiff_t>(at));
            at += rowBytes;
            return true;
        });
        if (problem)
            return problem;
        at = 0;
        problem = second.DrawBand(display, top, rows, [&](std::span<const std::uint8_t> row) {
            diff.AddRow(std::span<const std::uint8_t>(band).subspan(at, rowBytes), row, marked);
            at += rowBytes;
            return writer.WriteRow(marked);
        });
        if (problem.What == PictureProblem::Kind::RowRefused)
            return {.What = PictureProblem::Kind::CannotWrite, .FileError = writer.Error()};
        if (problem)
            return problem;
        progress.Update(top + rows);
    }
    if (!writer.Finish())
        return {.What = PictureProblem::Kind::CannotWrite, .FileError = writer.Error()};
    return {};
}

int Diff(const DiffOptions& options)
{
    std::optional<DiffSide> first, second;
    try {
        first.emplace(options.First);
        second.emplace(options.Second);
    } catch (const std::exception& error) {
        std::cerr << "kzm diff: " << error.what() << '\n';
        return kTrouble;
    }
    const MapRegion region = UnionOf(first->Grid(), second->Grid());
    if (region.Right <= region.Left || region.Bottom <= region.Top) {
        std::cerr << "kzm diff: both maps' grids are empty: there is nothing to compare\n";
        return kTrouble;
    }
    const WholeMapOptions picturing{.Scale = options.Scale, .Size = options.Size, .Region = region};
    const WholeMapPicture firstPicture(first->Level(), picturing, first->Walk(), &first->Survey());
    const WholeMapPicture secondPicture(second->Level(), picturing, second->Walk(), &second->Survey());
    for (const WholeMapPicture* picture : {&firstPicture, &secondPicture})
        if (const PictureProblem& problem = picture->Problem()) {
            std::cerr << "kzm diff: " << Describe(problem) << '\n';
            return kTrouble;
        }

    // Changes within a cell of each other make one box.
    const TRKMapDimensions& cells = *second->Level().Dimensions;
    const std::int32_t cellWidth = cells.TileWidth > 0 ? cells.TileWidth : first->Level().Dimensions->TileWidth;
    const std::int32_t cellHeight = cells.TileHeight > 0 ? cells.TileHeight : first->Level().Dimensions->TileHeight;
    const int gap =
        std::clamp(static_cast<int>(std::lround(std::max(cellWidth, cellHeight) * secondPicture.Scale())), 1, 256);
    PictureDiff diff(secondPicture.Width(), gap);
    Progress progress("kzm diff", "rows", options.Quiet);
    if (const PictureProblem problem = Compare(firstPicture, secondPicture, options.Out, diff, progress)) {
        std::cerr << "kzm diff: cannot write " << options.Out << ": " << Describe(problem) << '\n';
        return kTrouble;
    }
    std::vector<ChangedArea> areas;
    for (const PixelBox& box : diff.Boxes())
        areas.push_back(InMap(box, secondPicture, cellWidth, cellHeight));
    if (options.AsJson)
        PrintJson(diff, secondPicture, areas);
    else
        PrintText(options, diff, secondPicture, areas);
    return diff.ChangedPixels() == 0 ? 0 : 1;
}

}  // namespace

Subcommand AddDiffCommand(CLI::App& app)
{
    auto* command = app.add_subcommand(
        "diff", "Draw two maps (.kzm or Tiled) whole and mark where they differ; exit 0 when equal, 1 when not");
    auto options = std::make_shared<DiffOptions>();
    command->add_option("A", options->First, "the map before (.kzm, or .tmx, .tmj, .json imported on the fly)")
        ->required();
    command->add_option("B", options->Second, "the map after")->required();
    command->add_option("-o,--output", options->Out, "the picture of B with the changes marked")
        ->required()
        ->type_name("DIFF.png");
    auto* scale =
        command->add_option("-s,--scale", options->Scale, "scale of the pictures, above 0 to 16")->type_name("S");
    command
        ->add_option("--size", options->Size,
                     "the pictures fit within N x N (N 1 to " + std::to_string(kMaxPictureSide) + ")")
        ->type_name("N")
        ->check(CLI::Range(1, kMaxPictureSide))
        ->excludes(scale);
    command->add_flag("--json", options->AsJson, "print one JSON document instead of lines");
    AddQuietFlag(*command, options->Quiet);
    // Usage errors are 2, as the other commands' are; so is trouble, as diff's is.
    return {command, [options] { return Diff(*options); }};
}

}  // namespace kzm::tool
