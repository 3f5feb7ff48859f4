// kzm info MAP [--image ID=PNG]... [--json] [--strict]
//
// What a map maker wants to know at a glance: the header, the grid, tiles per
// layer, the tilesets, where the tiles lie, and every reason a tile in the
// file will silently never appear. The map streams past once: no record per
// tile is held.
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "render/MapCheck.h"
#include "tools/Command.h"
#include "tools/Options.h"
#include "tools/StreamedMap.h"

namespace kzm::tool {

namespace {

using Json = nlohmann::ordered_json;

struct InfoOptions {
    std::string Map;
    std::vector<ImageOption> Images;
    bool AsJson = false;
    bool Strict = false;
};

// A problem's JSON key and its words: a plural noun phrase.
struct ProblemWords {
    const char* Key;
    std::string What;
};

ProblemWords WordsFor(MapProblemKind kind, std::int32_t layerCount)
{
    switch (kind) {
    case MapProblemKind::LayerAtOrAboveCount:
        return {"layer_at_or_above_layer_count",
                "tiles on a layer at or above LayerCount " + std::to_string(layerCount) + " (never drawn)"};
    case MapProblemKind::LayerBelowZero:
        return {"negative_layer", "tiles on a negative layer (never drawn)"};
    case MapProblemKind::NoTileset:
        return {"no_tileset", "tiles whose TilesetId no tileset has (never drawn)"};
    case MapProblemKind::FrameBeyondImage:
        return {"frame_beyond_image", "tiles whose Frame is at or beyond their image's frame count (never drawn)"};
    case MapProblemKind::FrameNegative:
        return {"negative_frame", "tiles with a negative Frame (never drawn)"};
    case MapProblemKind::CoversNothing:
        return {"zero_or_non_finite_scale", "tiles with a scale of zero or not a finite number (cover nothing)"};
    case MapProblemKind::ZeroSize:
        return {"zero_size", "tiles of zero Width or Height (drawn only while their corner is inside the view)"};
    case MapProblemKind::ShadowedTileset:
        return {"duplicate_tileset_id", "tilesets whose Id an earlier tileset has (never used)"};
    }
    return {"unknown", "unknown problem"};
}

std::string IndexList(const MapProblem& problem)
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
std::string MissingList(const MapProblem& problem)
{
    if (problem.Named.empty())
        return "";
    std::string text = problem.Named.front().Frame ? "; frames beyond the image: " : "; missing TilesetIds ";
    const char* separator = "";
    for (const MissingPart& missing : problem.Named) {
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

Json MissingJson(const MapProblem& problem)
{
    Json named = Json::array();
    for (const MissingPart& missing : problem.Named) {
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

void PrintText(const KzmOutcome& result, TRKLevel& level, const MapReport& info, const std::vector<std::string>& paths)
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
    const TileBounds& b = info.Bounds;
    if (b.Empty())
        std::cout << "tile bounds: none\n";
    else
        std::cout << "tile bounds: x " << b.Left << " to " << b.Right << ", y " << b.Top << " to " << b.Bottom << '\n';
    if (info.Problems.empty())
        std::cout << "problems: none\n";
    for (const MapProblem& problem : info.Problems)
        std::cout << "problem: " << problem.Count << ' ' << WordsFor(problem.Kind, d.LayerCount).What << ": "
                  << (problem.Kind == MapProblemKind::ShadowedTileset ? "tilesets " : "tiles ") << IndexList(problem)
                  << MissingList(problem) << '\n';
}

void PrintJson(const KzmOutcome& result, TRKLevel& level, const MapReport& info, const std::vector<std::string>& paths)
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
    const TileBounds& b = info.Bounds;
    Json problems = Json::array();
    for (const MapProblem& problem : info.Problems) {
        const ProblemWords words = WordsFor(problem.Kind, d.LayerCount);
        Json entry{{"kind", words.Key}, {"count", problem.Count}, {"first", problem.First}, {"text", words.What}};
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
    std::optional<MapCheck> check;
    const StreamedMap map(
        options.Map,
        [&check](const TRKTile& tile) {
            if (check)
                check->Add(tile);
        },
        [&](TRKLevel& level) {
            paths = StoredImagePaths(level);
            failed = AttachImages(level, options.Images);
            check.emplace(level);
        });
    if (map.Errored()) {
        ReportFailure("kzm info", options.Map, map.Outcome());
        return 1;
    }
    if (ReportFailedImages("kzm info", failed))
        return 1;
    const MapReport info = check->Finish();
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
