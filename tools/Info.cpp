// kzm info MAP [--image ID=PNG]... [--json] [--strict]
//
// What a map maker wants to know at a glance: the header, the grid, tiles per
// layer (named from the map's game data when it has some), the tilesets,
// where the tiles lie, the tile animations, and every reason a tile in the
// file will silently never appear or an animation will not play as it says.
// The map streams past once: no record per tile is held.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mapdata/KzmAdditions.h"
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

// Gives each problem kind a stable key for the JSON output and a plural phrase for the text
// output. Only the first phrase uses layerCount: with LayerCount 4 it reads "tiles on a layer at
// or above LayerCount 4 (never drawn)". The return after the switch covers a kind value that none
// of the cases names.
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
    case MapProblemKind::AnimationNoTileset:
        return {"animation_no_tileset", "animations on a TilesetId no tileset has (never played)"};
    case MapProblemKind::AnimationFrameOutside:
        return {"animation_frame_outside_image",
                "animations showing a negative frame or one beyond their image's frame count (drawn as nothing then)"};
    case MapProblemKind::AnimationStops:
        return {"animation_stops", "animations with a frame of duration 0 (they stop on it)"};
    }
    return {"unknown", "unknown problem"};
}

// Joins the indices in First with ", " and adds ", ..." when Count is larger than the number
// listed. For example, First {4, 9} with Count 5 gives "4, 9, ...".
std::string IndexList(const MapProblem& problem)
{
    std::string text;
    for (std::int64_t index : problem.First)
        text += (text.empty() ? "" : ", ") + std::to_string(index);
    if (problem.Count > static_cast<std::int64_t>(problem.First.size()))
        text += ", ...";
    return text;
}

// Only a count of exactly 1 takes the singular, so 0 reads "0 tiles".
std::string Tiles(std::int64_t count)
{
    return std::to_string(count) + (count == 1 ? " tile" : " tiles");
}

// These are the three kinds whose list positions and counts are animations. Every other kind is
// reported against tiles or, for ShadowedTileset, tilesets.
bool OfAnimations(MapProblemKind kind)
{
    return kind == MapProblemKind::AnimationNoTileset || kind == MapProblemKind::AnimationFrameOutside ||
           kind == MapProblemKind::AnimationStops;
}

// "tiles", "tilesets" or "animations": what a problem's list positions count.
const char* Listed(MapProblemKind kind)
{
    // ShadowedTileset is tested first, so it says "tilesets" even though it is not an animation
    // kind.
    return kind == MapProblemKind::ShadowedTileset ? "tilesets" : OfAnimations(kind) ? "animations" : "tiles";
}

// Only animation kinds are worded as animations. Every other kind, the tileset one included, goes
// through Tiles.
std::string Counted(std::int64_t count, MapProblemKind kind)
{
    if (!OfAnimations(kind))
        return Tiles(count);
    return std::to_string(count) + (count == 1 ? " animation" : " animations");
}

// "; missing TilesetIds 9 (2 tiles), 12 (1 tile)" or "; frames beyond the
// image: tileset 0 (3 frames) frame 3 (1 tile)"; empty when nothing is named.
std::string MissingList(const MapProblem& problem)
{
    // With nothing named, the problem's text line ends with its index list.
    if (problem.Named.empty())
        return "";
    // The heading is chosen from the first named entry alone. If that entry has a Frame, the whole
    // list is headed as frames beyond the image; otherwise it is headed as missing TilesetIds.
    std::string text = problem.Named.front().Frame ? "; frames beyond the image: " : "; missing TilesetIds ";
    // The separator is empty before the first entry and ", " before every later one.
    const char* separator = "";
    for (const MissingPart& missing : problem.Named) {
        text += separator;
        separator = ", ";
        // A frame entry shows its frame count only when that count is positive. For example,
        // tileset 0 with FrameCount 3, Frame 3 and Tiles 1 reads "tileset 0 (3 frames) frame 3 (1
        // tile)".
        if (missing.Frame)
            text += "tileset " + std::to_string(missing.TilesetId) +
                    (missing.FrameCount > 0 ? " (" + std::to_string(missing.FrameCount) + " frames)" : "") + " frame " +
                    std::to_string(*missing.Frame);
        else
            text += std::to_string(missing.TilesetId);
        text += " (" + Counted(missing.Tiles, problem.Kind) + ")";
    }
    // Unnamed counts the tiles or animations that have no entry of their own in Named.
    if (problem.Unnamed > 0)
        text += ", and others (" + Counted(problem.Unnamed, problem.Kind) + ")";
    return text;
}

// Builds the same entries as MissingList, as JSON objects. Frame entries also get frame and
// frame_count, and frame_count is written here even when it is 0. The count key is "animations" or
// "tiles", chosen by the problem's kind.
Json MissingJson(const MapProblem& problem)
{
    Json named = Json::array();
    for (const MissingPart& missing : problem.Named) {
        Json entry{{"tileset_id", missing.TilesetId}};
        if (missing.Frame) {
            entry["frame"] = *missing.Frame;
            entry["frame_count"] = missing.FrameCount;
        }
        entry[OfAnimations(problem.Kind) ? "animations" : "tiles"] = missing.Tiles;
        named.push_back(std::move(entry));
    }
    return named;
}

// The image paths the map gives its tilesets, before --image replaces them.
std::vector<std::string> StoredImagePaths(TRKLevel& level)
{
    // Entries that are not a TRKTileset are skipped. Position i in the result therefore belongs to
    // the i-th TRKTileset entry, and PrintText and PrintJson rely on walking Entries with this
    // same filter when they read paths[index++]. Info calls this before AttachImages so the paths
    // are the stored ones.
    std::vector<std::string> paths;
    for (const Ref<Object>& entry : level.Tilesets->Entries())
        if (const auto* tileset = As<TRKTileset>(entry))
            paths.push_back(ToUtf8(tileset->ImagePath));
    return paths;
}

// The map's tile animations, as its additions carry them.
struct AnimationsFound {
    // Table and Game point into the AdditionsRead held as a local in Info, so they stay valid only
    // while Info runs.
    const TileAnimations* Table = nullptr;  // none when the map has no additions, or they are refused
    const MapGameData* Game = nullptr;      // likewise
    std::string Refused;                    // why they are refused; empty when they are not
};

const char* KindWord(MapLayerKind kind)
{
    // Every kind other than Objects and Image is worded "tiles".
    return kind == MapLayerKind::Objects ? "objects" : kind == MapLayerKind::Image ? "image" : "tiles";
}

// The tiles of each layer, one line each: "  layer 3: 1200" for a map
// without game data; with it, each layer named as its author named it,
// object layers with their objects, and the layers that draw nothing (hidden
// where the map was made) after them.
void PrintLayers(const MapReport& info, const MapGameData* game)
{
    // Without usable game data, layers print bare in the order of TilesPerLayer.
    if (!game || game->Empty()) {
        for (const auto& [layer, count] : info.TilesPerLayer)
            std::cout << "  layer " << layer << ": " << count << '\n';
        return;
    }
    // Keyed by layer number, so layers print in ascending order. Seeding it with every layer that
    // holds tiles makes those layers print even when no game-data layer names them.
    std::map<std::int32_t, std::vector<const MapLayer*>> named;
    for (const auto& [layer, count] : info.TilesPerLayer)
        named[layer];
    // Several game layers can share a number and are then all named on one line. Layers with a
    // negative number are left for the hidden list below.
    for (const MapLayer& layer : game->Layers)
        if (layer.Layer >= 0)
            named[layer.Layer].push_back(&layer);
    // Sums the objects of the given layers, but shows the sum only when at least one of them is an
    // objects layer. For example, an objects layer holding 3 objects plus a tile layer gives ", 3
    // objects".
    const auto objects = [](const std::vector<const MapLayer*>& layers) {
        std::size_t count = 0;
        bool any = false;
        for (const MapLayer* layer : layers) {
            count += layer->Objects.size();
            any = any || layer->Kind == MapLayerKind::Objects;
        }
        return any ? ", " + std::to_string(count) + " objects" : std::string();
    };
    for (const auto& [number, layers] : named) {
        std::cout << "  layer " << number;
        for (const MapLayer* layer : layers)
            std::cout << " \"" << layer->Name << '"';
        // A named layer that holds no tiles shows 0.
        const auto tiles = info.TilesPerLayer.find(number);
        std::cout << ": " << (tiles == info.TilesPerLayer.end() ? 0 : tiles->second) << " tiles" << objects(layers)
                  << '\n';
    }
    for (const MapLayer& layer : game->Layers)
        if (layer.Layer < 0)
            std::cout << "  hidden " << KindWord(layer.Kind) << " layer \"" << layer.Name << "\": not drawn"
                      << objects({&layer}) << '\n';
    // The totals take in every game layer, hidden ones included.
    std::size_t objectCount = 0;
    for (const MapLayer& layer : game->Layers)
        objectCount += layer.Objects.size();
    std::cout << "game data: " << game->Layers.size() << " layers, " << objectCount << " objects, "
              << game->Properties.size() << " map properties, " << game->Tilesets.size() << " tilesets\n";
}

// Lists every game layer, hidden ones with a negative layer number included. Objects and
// properties appear as counts, not contents.
Json GameLayersJson(const MapGameData& game)
{
    Json list = Json::array();
    for (const MapLayer& layer : game.Layers)
        list.push_back(Json{{"layer", layer.Layer},
                            {"name", layer.Name},
                            {"kind", KindWord(layer.Kind)},
                            {"visible", layer.Visible},
                            {"objects", layer.Objects.size()},
                            {"properties", layer.Properties.size()}});
    return list;
}

// Animations listed one a line; the rest counted.
constexpr std::size_t kListedAnimations = 16;

std::string LoopText(const TileAnimation& animation)
{
    // Any LoopMs that is not positive is reported as no loop.
    const std::int64_t loop = animation.LoopMs();
    return loop > 0 ? "loop " + std::to_string(loop) + " ms" : "no loop (a frame of duration 0 stops it)";
}

void PrintAnimations(const AnimationsFound& animations)
{
    // With no table the count is 0, and "(refused)" is added when the additions were refused. For
    // example, 20 animations print 16 lines followed by "and 4 more".
    const std::size_t count = animations.Table ? animations.Table->All().size() : 0;
    if (count == 0) {
        std::cout << "animations: none" << (animations.Refused.empty() ? "" : " (refused)") << '\n';
        return;
    }
    std::cout << "animations: " << count << '\n';
    for (std::size_t index = 0; index < std::min(count, kListedAnimations); ++index) {
        const TileAnimation& animation = animations.Table->All()[index];
        std::cout << "  tileset " << animation.TilesetId << " frame " << animation.Frame << ": "
                  << animation.Frames.size() << (animation.Frames.size() == 1 ? " frame, " : " frames, ")
                  << LoopText(animation) << '\n';
    }
    if (count > kListedAnimations)
        std::cout << "  and " << count - kListedAnimations << " more\n";
}

// Unlike the text output, this lists every animation with no cap. It returns an empty array when
// there is no table.
Json AnimationsJson(const AnimationsFound& animations)
{
    Json list = Json::array();
    if (!animations.Table)
        return list;
    for (const TileAnimation& animation : animations.Table->All()) {
        Json frames = Json::array();
        for (const AnimationFrame& frame : animation.Frames)
            frames.push_back(Json{{"frame", frame.Frame}, {"duration_ms", frame.DurationMs}});
        list.push_back(Json{{"tileset_id", animation.TilesetId},
                            {"frame", animation.Frame},
                            {"frames", std::move(frames)},
                            {"loop_ms", animation.LoopMs()}});
    }
    return list;
}

// Prints in a fixed order: header, grid, layers, tilesets, bounds, animations, then problems.
void PrintText(const KzmOutcome& result, TRKLevel& level, const MapReport& info, const std::vector<std::string>& paths,
               const AnimationsFound& animations)
{
    const TRKMapDimensions& d = *level.Dimensions;
    std::cout << "name: " << ToUtf8(d.Name) << '\n';
    // HeaderFound is tested first, so a missing header hides the version note.
    std::cout << "version: " << ToUtf8(result.Version)
              << (result.HeaderFound == 0      ? " (no KZM header found)"
                  : result.VersionMatched == 0 ? " (not the version 1.0.0 this reader knows)"
                                               : "")
              << '\n';
    // The pixel sizes are multiplied in 64 bits, so a product beyond the 32-bit range still prints
    // correctly. For example, 100000 columns of 64 pixels gives 6400000.
    std::cout << "grid: " << d.Columns << " x " << d.Rows << " cells of " << d.TileWidth << " x " << d.TileHeight
              << " pixels (" << std::int64_t{d.Columns} * d.TileWidth << " x " << std::int64_t{d.Rows} * d.TileHeight
              << " pixels)\n";
    std::cout << "layers: " << d.LayerCount << '\n';
    std::cout << "tiles: " << info.TileCount << '\n';
    PrintLayers(info, animations.Game);
    std::size_t index = 0;
    for (const Ref<Object>& entry : level.Tilesets->Entries())
        if (const auto* tileset = As<TRKTileset>(entry)) {
            // Each tileset's path comes from StoredImagePaths in the same order. A frame count is
            // printed only when an image has been attached.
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
    PrintAnimations(animations);
    // "problems: none" prints only when there are neither checked problems nor a refusal. A
    // refusal prints before the checked problems.
    if (info.Problems.empty() && animations.Refused.empty())
        std::cout << "problems: none\n";
    if (!animations.Refused.empty())
        std::cout << "problem: " << animations.Refused << " (the map draws without its animations)\n";
    for (const MapProblem& problem : info.Problems)
        std::cout << "problem: " << problem.Count << ' ' << WordsFor(problem.Kind, d.LayerCount).What << ": "
                  << Listed(problem.Kind) << ' ' << IndexList(problem) << MissingList(problem) << '\n';
}

// Writes the same facts as PrintText as one document. Layers appear here by number only, and
// game_layers is added when there is game data. ordered_json keeps the keys in the order written,
// and dump(2) indents by two spaces.
void PrintJson(const KzmOutcome& result, TRKLevel& level, const MapReport& info, const std::vector<std::string>& paths,
               const AnimationsFound& animations)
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
    // A refusal is reported as an extra problem kind, "additions_refused", with count 1 and an
    // empty first list. It is placed ahead of the checked problems.
    if (!animations.Refused.empty())
        problems.push_back(Json{{"kind", "additions_refused"},
                                {"count", 1},
                                {"first", Json::array()},
                                {"text", animations.Refused + " (the map draws without its animations)"}});
    for (const MapProblem& problem : info.Problems) {
        const ProblemWords words = WordsFor(problem.Kind, d.LayerCount);
        Json entry{{"kind", words.Key}, {"count", problem.Count}, {"first", problem.First}, {"text", words.What}};
        if (!problem.Named.empty()) {
            entry["missing"] = MissingJson(problem);
            entry[OfAnimations(problem.Kind) ? "unlisted_missing_animations" : "unlisted_missing_tiles"] =
                problem.Unnamed;
        }
        problems.push_back(std::move(entry));
    }
    Json out{{"name", ToUtf8(d.Name)},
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
             {"animations", AnimationsJson(animations)},
             {"problems", std::move(problems)}};
    if (animations.Game && !animations.Game->Empty())
        out["game_layers"] = GameLayersJson(*animations.Game);
    std::cout << out.dump(2) << '\n';
}

int Info(const InfoOptions& options)
{
    // One pass over the file: the tilesets get their images as soon as the
    // table is read, and each tile is inspected as it streams past.
    std::vector<std::string> paths;
    std::vector<ImageOption> failed;
    std::optional<MapCheck> check;
    // The level callback runs once the tileset table is read, and only then does check exist. The
    // tile callback tests check, so a tile seen before that point is not inspected.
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
    // A failed parse reports the failure and exits with 1 without printing anything.
    if (map.Errored()) {
        ReportFailure("kzm info", options.Map, map.Outcome());
        return 1;
    }
    // An --image that failed to attach also ends the command with 1 before any output.
    if (ReportFailedImages("kzm info", failed))
        return 1;
    // The animations come after the last section, read once the parse says
    // where that is.
    const std::optional<AdditionsRead> additions = ReadKzmAdditions(FromUtf8(options.Map), map.Outcome().SectionsEnd);
    AnimationsFound animations;
    // Animations are checked only when the additions were read and accepted. A refused read keeps
    // only its reason, and a map without additions leaves both pointers null.
    if (additions && additions->Failure.empty()) {
        animations.Table = additions->Additions.Animations.get();
        animations.Game = additions->Additions.Game.get();
        check->AddAnimations(*animations.Table);
    } else if (additions) {
        animations.Refused = additions->Failure;
    }
    // Finish is called only after every tile and the animations have been added.
    const MapReport info = check->Finish();
    if (options.AsJson)
        PrintJson(map.Outcome(), map.Level(), info, paths, animations);
    else
        PrintText(map.Outcome(), map.Level(), info, paths, animations);
    // Problems, a refusal included, change the exit status only under --strict. Without it the
    // command exits with 0.
    const bool problems = !info.Problems.empty() || !animations.Refused.empty();
    return options.Strict && problems ? 1 : 0;
}

}  // namespace

Subcommand AddInfoCommand(CLI::App& app)
{
    auto* command = app.add_subcommand(
        "info", "Summarise a map and its animations and list what in it will never be drawn (tiles on missing "
                "layers or tilesets, bad frames, zero scales or sizes, duplicate tileset Ids, animations that "
                "cannot play)");
    // The options live in a shared_ptr because the parser writes into them after this function
    // returns, and the run lambda keeps them alive until Info reads them.
    auto options = std::make_shared<InfoOptions>();
    command->add_option("MAP", options->Map, "the .kzm file")->required();
    AddImageOption(*command, options->Images);
    command->add_flag("--json", options->AsJson, "print one JSON document instead of lines");
    command->add_flag("--strict", options->Strict, "exit with status 1 when any problem is found");
    return {command, [options] { return Info(*options); }};
}

}  // namespace kzm::tool
