// kzm import SOURCE -o DIR [--ignore-visibility]
//
// Makes a Tiled map (TMX, TMJ or JSON), or a Tiled world of maps (.world),
// into DIR/NewWorld.kzm and its atlas DIR/resource0.png (and resource1.png
// and on, when one picture cannot hold the atlas). What a .kzm map cannot
// hold, and a world's missing maps, are said on standard error, one line
// each, and the rest imported.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "interop/ImportWrite.h"
#include "interop/TiledImport.h"
#include "interop/TiledMap.h"
#include "interop/TiledWorld.h"
#include "platform/System.h"
#include "testbed/TestBedFiles.h"
#include "tools/Command.h"
#include "tools/Options.h"
#include "tools/Progress.h"

namespace kzm::tool {

namespace {

struct ImportCommandOptions {
    std::string Source;
    std::string Out;
    bool IgnoreVisibility = false;
    bool Quiet = false;
};

// The map or the world imported; TiledError when it cannot be.
interop::ImportResult ImportSource(const ImportCommandOptions& options, Progress& progress)
{
    interop::ImportOptions settings;
    settings.IgnoreVisibility = options.IgnoreVisibility;
    settings.Progress = [&progress](std::int64_t placed, std::int64_t total) {
        progress.SetTotal(total);
        progress.Update(placed);
    };
    if (interop::HasWorldExtension(options.Source)) {
        const interop::TiledWorld world = interop::ReadTiledWorld(options.Source);
        progress.Stage("importing maps", 0, 0.5, "maps");
        return interop::ImportTiledWorld(world, settings);
    }
    const interop::TiledMap map = interop::ReadTiledMap(options.Source);
    progress.Stage("placing tiles", 0, 0.5);
    return interop::ImportTiledMap(map, settings);
}

int Import(const ImportCommandOptions& options)
{
    interop::ImportResult result;
    Progress progress("kzm import", "tiles", options.Quiet);
    try {
        result = ImportSource(options, progress);
    } catch (const interop::TiledError& error) {
        std::cerr << "kzm import: " << error.what() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "kzm import: out of memory importing " << options.Source << '\n';
        return 1;
    }
    for (const std::string& line : result.Dropped)
        std::cerr << "kzm import: " << line << '\n';

    const std::filesystem::path folder(options.Out);
    std::filesystem::path map;
    progress.Stage("writing", result.Tiles.Count, 1.0, "tiles");
    // A large map goes to disk as it is written, not all at once when its
    // file replaces the one an earlier import wrote.
    interop::ImportWriting writing{StartWritingToDisk, [&progress](std::int64_t written) { progress.Update(written); }};
    try {
        map = interop::WriteImport(result, folder, writing);
    } catch (const interop::TiledError& error) {
        std::cerr << "kzm import: " << error.what() << '\n';
        return 1;
    }
    const TRKMapDimensions& dimensions = *result.Level->GetDimensions();
    std::cout << map.string() << ": " << dimensions.Columns << " x " << dimensions.Rows << " cells of "
              << dimensions.TileWidth << " x " << dimensions.TileHeight << ", " << dimensions.LayerCount << " layers, "
              << result.Tiles.Count << " tiles";
    if (const std::size_t animations = result.Animations->All().size(); animations > 0)
        std::cout << ", " << animations << " animations";
    std::cout << '\n';
    for (std::size_t id = 0; id < result.Atlases.size(); ++id)
        std::cout << (folder / TilesetImageFile(static_cast<std::int32_t>(id))).string() << ": "
                  << result.Atlases[id].Width << " x " << result.Atlases[id].Height << ", frames of "
                  << result.Tiles.FrameWidth << " x " << result.Tiles.FrameHeight << '\n';
    return 0;
}

}  // namespace

Subcommand AddImportCommand(CLI::App& app)
{
    auto* command =
        app.add_subcommand("import", "Make a Tiled map (.tmx, .tmj, .json) or world (.world) into NewWorld.kzm and "
                                     "resource0.png");
    auto options = std::make_shared<ImportCommandOptions>();
    command->add_option("SOURCE", options->Source, "the Tiled map, or world of maps")->required();
    command->add_option("-o,--output", options->Out, "the folder to write NewWorld.kzm and resource0.png to")
        ->required()
        ->type_name("DIR");
    command->add_flag("--ignore-visibility", options->IgnoreVisibility, "take hidden layers in too");
    AddQuietFlag(*command, options->Quiet);
    return {command, [options] { return Import(*options); }};
}

}  // namespace kzm::tool
