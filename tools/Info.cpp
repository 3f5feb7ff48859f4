// kzm info MAP [--image ID=PNG]... [--json] [--strict]
//
// What a map maker wants to know at a glance: the header, the grid, tiles per
// layer, the tilesets, where the tiles lie, and every reason a tile in the
// file will silently never appear. The map streams past once: no record per
// tile is held.
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/Command.h"
#include "tools/Options.h"
#include "tools/StreamedMap.h"

namespace kzm::tool {

namespace {

using Json = nlohmann::ordered_json;

// Tile indices listed with a problem: enough to find the first cases.
constexpr std::size_t kListedIndices = 5;
// Distinct missing Ids or frames named with a problem, in the order first
// met; tiles that name any other are only counted, so a hostile map cannot
// make the list grow.
constexpr std::size_t kListedMissing = 16;

// What a problem's tiles ask for that is not there: a tileset Id no tileset
// has, or a frame beyond the image of that tileset (with the image's frame
// count), and how many tiles ask for it.
struct Missing {
    std::int32_t TilesetId = 0;
    std::optional<std::int32_t> Frame;
    std::int32_t FrameCount = 0;
    std::int64_t Tiles = 0;
};

struct InfoOptions {
    std::string Map;
    std::vector<ImageOption> Images;
    bool AsJson = false;
    bool Strict = false;
};

// One kind of fault that keeps records from being drawn.
struct Problem {
    const char* Kind;  // the JSON key
    std::string What;  // a plural noun phrase: "tiles whose ..."
    std::int64_t Count = 0;
    std::vector<std::int64_t> First{};  // list indices, at most kListedIndices
    std::vector<Missing> Named{};       // at most kListedMissing
    std::int64_t Unnamed = 0;           // tiles asking for one past that list

    void Add(std::int64_t index)
    {
        if (Count++ < static_cast<std::int64_t>(kListedIndices))
            First.push_back(index);
    }
    void Add(std::int64_t index, const Missing& missing)
    {
        Add(index);
        for (Missing& named : Named)
            if (named.TilesetId == missing.TilesetId && named.Frame == missing.Frame) {
                ++named.Tiles;
                return;
            }
        if (Named.size() < kListedMissing) {
            Named.push_back(missing);
            Named.back().Tiles = 1;
        } else {
            ++Unnamed;
        }
    }
};

struct Bounds {
    std::int64_t Left = std::numeric_limits<std::int64_t>::max();
    std::int64_t Top = std::numeric_limits<std::int64_t>::max();
    std::int64_t Right = std::numeric_limits<std::int64_t>::min();
    std::int64_t Bottom = std::numeric_limits<std::int64_t>::min();
    bool Empty() const { return Left > Right; }
};

struct MapInfo {
    std::int64_t TileCount = 0;
    std::map<std::int32_t, std::int64_t> TilesPerLayer;
    Bounds TileBounds;  // of the tiles' own rectangles (X, Y, Width, Height)
    std::vector<Problem> Problems;
};

// Looks at the tiles one at a time, as the map streams past: what it keeps
// grows with the tilesets and the layers, not with the tiles.
class Inspection {
public:
    // The dimensions and tilesets are complete, images attached.
    explicit Inspection(TRKLevel& level)
        : LayerCount(level.Dimensions->LayerCount),
          AboveLayers{"layer_at_or_above_layer_count",
                      "tiles on a layer at or above LayerCount " + std::to_string(LayerCount) + " (never drawn)"}
    {
        // The first tileset of each Id is the one the engine uses.
        std::int64_t index = 0;
        for (const Ref<Object>& entry : level.Tilesets->Entries()) {
            if (const auto* tileset = As<TRKTileset>(entry))
                if (!Tilesets.emplace(tileset->Id, tileset).second)
                    DuplicateId.Add(index);
            ++index;
        }
    }

    void Add(const TRKTile& tile)
    {
        const std::int64_t index = Info.TileCount++;
        ++Info.TilesPerLayer[tile.Layer];
        Bounds& b = Info.TileBounds;
        b.Left = std::min<std::int64_t>(b.Left, tile.X);
        b.Top = std::min<std::int64_t>(b.Top, tile.Y);
        b.Right = std::max<std::int64_t>(b.Right, std::int64_t{tile.X} + tile.Width);
        b.Bottom = std::max<std::int64_t>(b.Bottom, std::int64_t{tile.Y} + tile.Height);

        if (tile.Layer < 0)
            NegativeLayer.Add(index);
        else if (tile.Layer >= LayerCount)
            AboveLayers.Add(index);
        const auto tileset = Tilesets.find(tile.TilesetId);
        if (tileset == Tilesets.end())
            NoTileset.Add(index, {tile.TilesetId, std::nullopt, 0, 0});
        if (tile.Frame < 0)
            NegativeFrame.Add(index);
        else if (tileset != Tilesets.end() && tileset->second->Image &&
                 tile.Frame >= tileset->second->Image->FrameCount)
            BeyondImage.Add(index, {tile.TilesetId, tile.Frame, tileset->second->Image->FrameCount, 0});
        if (tile.ScaleX == 0.0f || tile.ScaleY == 0.0f || !std::isfinite(tile.ScaleX) || !std::isfinite(tile.ScaleY))
            BadScale.Add(index);
        if (tile.Width == 0 || tile.Height == 0)
            ZeroSize.Add(index);
    }

    MapInfo Finish()
    {
        for (Problem* problem : {&AboveLayers, &NegativeLayer, &NoTileset, &BeyondImage, &NegativeFrame, &BadScale,
                                 &ZeroSize, &DuplicateId})
            if (problem->Count > 0)
                Info.Problems.push_back(std::move(*problem));
        return std::move(Info);
    }

private:
    std::int32_t LayerCount;
    MapInfo Info;
    std::map<std::int32_t, const TRKTileset*> Tilesets;
    Problem AboveLayers;
    Problem NegativeLayer{"negative_layer", "tiles on a negative layer (never drawn)"};
    Problem NoTileset{"no_tileset", "tiles whose TilesetId no tileset has (never drawn)"};
    Problem BeyondImage{"frame_beyond_image",
                        "tiles whose Frame is at or beyond their image's frame count (never drawn)"};
    Problem NegativeFrame{"negative_frame", "tiles with a negative Frame (never drawn)"};
    Problem BadScale{"zero_or_non_finite_scale", "tiles with a scale of zero or not a finite number (cover nothing)"};
    Problem ZeroSize{"zero_size", "tiles of zero Width or Height (drawn only while their corner is inside the view)"};
    Problem DuplicateId{"duplicate_tileset_id", "tilesets whose Id an earlier tileset has (never used)"};
};

std::string IndexList(const Problem& problem)
{
    std::string text;
    for (std::int64_t index : problem.First)
        text += (text.empty() ? "" : ", ") + std::to_string(index);
    if (problem.Count > static_cast<std::int64_t>(problem.First.size()))
        text += ", ...";
    return text;
}

std::string Tiles(std::int64_t count)
{
    return std::to_string(count) + (count == 1 ? " tile" : " tiles");
}

// "; missing TilesetIds 9 (2 tiles), 12 (1 tile)" or "; frames beyond the
// image: tileset 0 (3 frames) frame 3 (1 tile)"; empty when nothing is named.
std::string MissingList(const Problem& problem)
{
    if (problem.Named.empty())
        return "";
    std::string text = problem.Named.front().Frame ? "; frames beyond the image: " : "; missing TilesetIds ";
    const char* separator = "";
    for (const Missing& missing : problem.Named) {
        text += separator;
        separator = ", ";
        if (missing.Frame)
            text += "tileset " + std::to_string(missing.TilesetId) + " (" + std::to_string(missing.FrameCount) +
                    " frames) frame " + std::to_string(*missing.Frame);
        else
            text += std::to_string(missing.TilesetId);
        text += " (" + Tiles(missing.Tiles) + ")";
    }
    if (problem.Unnamed > 0)
        text += ", and others (" + Tiles(problem.Unnamed) + ")";
    return text;
}

Json MissingJson(const Problem& problem)
{
    Json named = Json::array();
    for (const Missing& missing : problem.Named) {
        Json entry{{"tileset_id", missing.TilesetId}};
        if (missing.Frame) {
            entry["frame"] = *missing.Frame;
            entry["frame_count"] = missing.FrameCount;
        }
        entry["tiles"] = missing.Tiles;
        named.push_back(std::move(entry));
    }
    return named;
}

// The image paths the map gives its tilesets, before --image replaces them.
std::vector<std::string> StoredImagePaths(TRKLevel& level)
{
    std::vector<std::string> paths;
    for (const Ref<Object>& entry : level.Tilesets->Entries())
        if (const auto* tileset = As<TRKTileset>(entry))
            paths.push_back(ToUtf8(tileset->ImagePath));
    return paths;
}

void PrintText(const KzmOutcome& result, TRKLevel& level, const MapInfo& info, const std::vector<std::string>& paths)
{
    const TRKMapDimensions& d = *level.Dimensions;
    std::cout << "name: " << ToUtf8(d.Name) << '\n';
    std::cout << "version: " << ToUtf8(result.Version)
              << (result.HeaderFound == 0      ? " (no KZM header found)"
                  : result.VersionMatched == 0 ? " (not the version 1.0.0 this reader knows)"
                                               : "")
              << '\n';
    std::cout << "grid: " << d.Columns << " x " << d.Rows << " cells of " << d.TileWidth << " x " << d.TileHeight
              << " pixels (" << std::int64_t{d.Columns} * d.TileWidth << " x " << std::int64_t{d.Rows} * d.TileHeight
              << " pixels)\n";
    std::cout << "layers: " << d.LayerCount << '\n';
    std::cout << "tiles: " << info.TileCount << '\n';
    for (const auto& [layer, count] : info.TilesPerLayer)
        std::cout << "  layer " << layer << ": " << count << '\n';
    std::size_t index = 0;
    for (const Ref<Object>& entry : level.Tilesets->Entries())
        if (const auto* tileset = As<TRKTileset>(entry)) {
            std::cout << "tileset " << tileset->Id << ": \"" << paths[index++] << "\", frames " << tileset->FrameWidth
                      << " x " << tileset->FrameHeight;
            if (tileset->Image)
                std::cout << ", " << tileset->Image->FrameCount << " frames in the attached image";
            std::cout << '\n';
        }
    const Bounds& b = info.TileBounds;
    if (b.Empty())
        std::cout << "tile bounds: none\n";
    else
        std::cout << "tile bounds: x " << b.Left << " to " << b.Right << ", y " << b.Top << " to " << b.Bottom << '\n';
    if (info.Problems.empty())
        std::cout << "problems: none\n";
    for (const Problem& problem : info.Problems)
        std::cout << "problem: " << problem.Count << ' ' << problem.What << ": "
                  << (std::string(problem.Kind) == "duplicate_tileset_id" ? "tilesets " : "tiles ")
                  << IndexList(problem) << MissingList(problem) << '\n';
}

void PrintJson(const KzmOutcome& result, TRKLevel& level, const MapInfo& info, const std::vector<std::string>& paths)
{
    const TRKMapDimensions& d = *level.Dimensions;
    Json layers = Json::array();
    for (const auto& [layer, count] : info.TilesPerLayer)
        layers.push_back(Json{{"layer", layer}, {"tiles", count}});
    Json tilesets = Json::array();
    std::size_t index = 0;
    for (const Ref<Object>& entry : level.Tilesets->Entries())
        if (const auto* tileset = As<TRKTileset>(entry))
            tilesets.push_back(Json{{"id", tileset->Id},
                                    {"image_path", paths[index++]},
                                    {"frame_width", tileset->FrameWidth},
                                    {"frame_height", tileset->FrameHeight},
                                    {"frame_count", tileset->Image ? Json(tileset->Image->FrameCount) : Json()}});
    const Bounds& b = info.TileBounds;
    Json problems = Json::array();
    for (const Problem& problem : info.Problems) {
        Json entry{{"kind", problem.Kind}, {"count", problem.Count}, {"first", problem.First}, {"text", problem.What}};
        if (!problem.Named.empty()) {
            entry["missing"] = MissingJson(problem);
            entry["unlisted_missing_tiles"] = problem.Unnamed;
        }
        problems.push_back(std::move(entry));
    }
    const Json out{
        {"name", ToUtf8(d.Name)},
        {"version", ToUtf8(result.Version)},
        {"header_found", result.HeaderFound != 0},
        {"version_matched", result.VersionMatched != 0},
        {"columns", d.Columns},
        {"rows", d.Rows},
        {"tile_width", d.TileWidth},
        {"tile_height", d.TileHeight},
        {"layer_count", d.LayerCount},
        {"tile_count", info.TileCount},
        {"tiles_per_layer", std::move(layers)},
        {"tilesets", std::move(tilesets)},
        {"tile_bounds",
         b.Empty() ? Json() : Json{{"left", b.Left}, {"top", b.Top}, {"right", b.Right}, {"bottom", b.Bottom}}},
        {"problems", std::move(problems)}};
    std::cout << out.dump(2) << '\n';
}

int Info(const InfoOptions& options)
{
    // One pass over the file: the tilesets get their images as soon as the
    // table is read, and each tile is inspected as it streams past.
    std::vector<std::string> paths;
    std::vector<ImageOption> failed;
    std::optional<Inspection> inspection;
    const StreamedMap map(
        options.Map,
        [&inspection](const TRKTile& tile) {
            if (inspection)
                inspection->Add(tile);
        },
        [&](TRKLevel& level) {
            paths = StoredImagePaths(level);
            failed = AttachImages(level, options.Images);
            inspection.emplace(level);
        });
    if (map.Errored()) {
        ReportFailure("kzm info", options.Map, map.Outcome());
        return 1;
    }
    if (ReportFailedImages("kzm info", failed))
        return 1;
    const MapInfo info = inspection->Finish();
    if (options.AsJson)
        PrintJson(map.Outcome(), map.Level(), info, paths);
    else
        PrintText(map.Outcome(), map.Level(), info, paths);
    return options.Strict && !info.Problems.empty() ? 1 : 0;
}

}  // namespace

Subcommand AddInfoCommand(CLI::App& app)
{
    auto* command = app.add_subcommand(
        "info", "Summarise a map and list what in it will never be drawn (tiles on missing layers or tilesets, "
                "bad frames, zero scales or sizes, duplicate tileset Ids)");
    auto options = std::make_shared<InfoOptions>();
    command->add_option("MAP", options->Map, "the .kzm file")->required();
    AddImageOption(*command, options->Images);
    command->add_flag("--json", options->AsJson, "print one JSON document instead of lines");
    command->add_flag("--strict", options->Strict, "exit with status 1 when any problem is found");
    return {command, [options] { return Info(*options); }};
}

}  // namespace kzm::tool
