/*
 * Saves an import result into a folder: the map file with its additions and every tile streamed
 * through the writer, then each atlas as a numbered PNG, then the removal of numbered PNGs above
 * the last atlas up to kMaxAtlases. A folder that cannot be created, or a map or atlas that cannot
 * be written, throws TiledError naming the path.
 */
#include "interop/ImportWrite.h"

#include <string>
#include <system_error>

#include "image/Image.h"
#include "testbed/TestBedFiles.h"

namespace kzm::interop {

std::filesystem::path WriteImport(const ImportResult& result, const std::filesystem::path& folder,
                                  const ImportWriting& writing)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw TiledError("cannot create " + folder.string() + ": " + error.message());
    std::filesystem::path map = folder / kTestBedMapFile;
    KzmFileWriter writer(map, *result.Level, static_cast<std::int32_t>(result.Tiles.Count), writing.Written);
    writer.Additions({result.Animations, result.Game});
    std::int64_t written = 0;
    result.Tiles.ForEach([&](const TRKTile& tile) {
        writer.Tile(tile);
        // Progress is called after the 65536th tile, the 131072nd and so on, not after the last
        // one, and only when it is set.
        if (++written % ImportWriting::kTilesPerUpdate == 0 && writing.Progress)
            writing.Progress(written);
    });
    if (!writer.Finish())
        throw TiledError("cannot write " + map.string());
    for (std::size_t id = 0; id < result.Atlases.size(); ++id) {
        const AtlasPicture& picture = result.Atlases[id];
        const std::filesystem::path atlas = folder / TilesetImageFile(static_cast<std::int32_t>(id));
        if (!SavePng(atlas, picture.Width, picture.Height, picture.Rgba, true))
            throw TiledError("cannot write " + atlas.string());
    }
    // The removal's error code is not checked, so a picture that is absent or cannot be removed
    // still lets the call return the map's path.
    for (auto id = static_cast<std::int32_t>(result.Atlases.size()); id < kMaxAtlases; ++id)
        std::filesystem::remove(folder / TilesetImageFile(id), error);
    return map;
}

}  // namespace kzm::interop
