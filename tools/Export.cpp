// kzm export MAP -o OUT.tmx|OUT.tmj [--image ID=PNG]... [--data FORMAT]
//
// Writes a Tiled map, and the tileset pictures beside it, that Tiled draws as
// the engine draws MAP, its tile animations included.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interop/TiledExport.h"
#include "interop/TiledMap.h"
#include "mapdata/KzmAdditions.h"
#include "render/WholeMapPicture.h"
#include "tools/Command.h"
#include "tools/Options.h"
#include "tools/Progress.h"
#include "tools/StreamedMap.h"

namespace kzm::tool {

namespace {

struct ExportOptions {
    std::string Map;
    std::string Out;
    std::vector<ImageOption> Images;
    std::string Data = "csv";
    bool Quiet = false;
};

// The layers an export wrote, groups' children counted, and what the
// object layers hold: tile objects, and the game's other objects.
struct LayerCounts {
    std::size_t TileLayers = 0, ObjectLayers = 0, Tiles = 0, Shapes = 0;
    void Add(const std::vector<interop::TiledLayer>& layers)
    {
        for (const interop::TiledLayer& layer : layers) {
            Add(layer.Children);
            TileLayers += layer.Type == interop::TiledLayer::Kind::Tiles;
            if (layer.Type != interop::TiledLayer::Kind::Objects)
                continue;
            ++ObjectLayers;
            for (const interop::TiledObject& object : layer.Objects)
                ++(object.Type == interop::TiledObject::Kind::Tile ? Tiles : Shapes);
        }
    }
};

// Tiles between two looks at the clock.
constexpr std::int64_t kTilesPerUpdate = 1 << 16;

int Export(const ExportOptions& options)
{
    // Streamed: the tiles are walked from the file, never held as records.
    TileSurvey survey;
    const StreamedMap map(options.Map, [&survey](const TRKTile& tile) { survey.Add(tile); });
    if (map.Errored()) {
        ReportFailure("kzm export", options.Map, map.Outcome());
        return 1;
    }
    // A map whose additions are refused still exports, as the test bed
    // still shows it: without its animations, and said.
    const std::optional<AdditionsRead> additions = ReadKzmAdditions(FromUtf8(options.Map), map.Outcome().SectionsEnd);
    if (additions && !additions->Failure.empty())
        std::cerr << "kzm export: " << additions->Failure << "; exported without its animations and game data\n";
    const TileAnimations* animations =
        additions && additions->Failure.empty() ? additions->Additions.Animations.get() : nullptr;
    const MapGameData* game = additions && additions->Failure.empty() ? additions->Additions.Game.get() : nullptr;
    std::vector<interop::ExportPicture> pictures;
    for (const ImageOption& image : options.Images)
        pictures.push_back({image.Id, image.Path});
    for (const ImageOption& image : ImagesBesideMap(options.Map, options.Images))
        pictures.push_back({image.Id, image.Path});
    // The export walks the tiles once to sort them and once for each layer
    // it keeps: at most one walk more than the map has layers.
    Progress progress("kzm export", "tiles", options.Quiet);
    progress.Stage("", survey.Count() * (static_cast<std::int64_t>(survey.Layers().size()) + 1));
    std::int64_t visited = 0;
    const auto walk = [&](const interop::ExportTileVisit& visit) {
        return map.Walk([&](const TRKTile& tile) {
            visit(tile);
            if (++visited % kTilesPerUpdate == 0)
                progress.Update(visited);
        });
    };
    try {
        const interop::ExportResult result =
            interop::ExportTiledMap(map.Level(), pictures, options.Out, options.Data, walk, animations, game);
        for (const std::string& line : result.Skipped)
            std::cerr << "kzm export: " << line << '\n';
        LayerCounts counts;
        counts.Add(result.Map.Layers);
        std::size_t animated = 0;
        for (const interop::TiledTileset& tileset : result.Map.Tilesets)
            animated += tileset.Tiles.size();
        std::cout << options.Out << ": " << result.Map.Width << " x " << result.Map.Height << " cells, "
                  << result.Map.Tilesets.size() << " tilesets, " << counts.TileLayers << " tile layers, "
                  << counts.ObjectLayers << " object layers holding " << counts.Tiles << " tiles";
        if (counts.Shapes > 0)
            std::cout << " and " << counts.Shapes << " other objects";
        if (animated > 0)
            std::cout << ", " << animated << " animations";
        std::cout << '\n';
    } catch (const interop::TiledError& error) {
        std::cerr << "kzm export: " << error.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

Subcommand AddExportCommand(CLI::App& app)
{
    auto* command = app.add_subcommand("export", "Write a map as a Tiled map (.tmx or .tmj) with its tileset pictures");
    auto options = std::make_shared<ExportOptions>();
    command->add_option("MAP", options->Map, "the .kzm file")->required();
    command->add_option("-o,--output", options->Out, "the Tiled map to write; .tmx for XML, .tmj or .json for JSON")
        ->required()
        ->type_name("OUT.tmx|OUT.tmj");
    AddImageOption(*command, options->Images);
    command->add_option("--data", options->Data, "how tile layers are stored (default csv)")
        ->check(CLI::IsMember({"csv", "base64", "zlib", "gzip", "zstd"}));
    AddQuietFlag(*command, options->Quiet);
    command->callback([options] {
        if (!interop::HasMapExtension(options->Out))
            throw CLI::ValidationError("--output", "the map must end in .tmx, .tmj or .json");
    });
    return {command, [options] { return Export(*options); }};
}

}  // namespace kzm::tool
