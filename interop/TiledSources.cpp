#include "interop/TiledSources.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "interop/TiledMap.h"
#include "interop/TiledWorld.h"

namespace kzm::interop {

namespace {

// The missing files in the order they are found, each once.
struct Missing {
    std::vector<std::string> Paths;
    std::set<std::string> Seen;

    void Check(const std::string& path)
    {
        std::error_code error;
        if (!path.empty() && !std::filesystem::exists(path, error) && Seen.insert(path).second)
            Paths.push_back(path);
    }
    void Check(const std::optional<TiledImage>& image)
    {
        if (image && !image->Embedded)
            Check(image->Path);
    }
};

void CheckTilesets(const std::vector<TiledTileset>& tilesets, Missing& missing)
{
    for (const TiledTileset& tileset : tilesets) {
        missing.Check(tileset.Image);
        for (const TiledTile& tile : tileset.Tiles)
            missing.Check(tile.Image);
    }
}

void CheckLayers(const std::vector<TiledLayer>& layers, Missing& missing)
{
    for (const TiledLayer& layer : layers) {
        missing.Check(layer.Picture);
        // The reader keeps an object whose template file is missing as one of
        // kind Template, naming the file.
        for (const TiledObject& object : layer.Objects)
            if (object.Type == TiledObject::Kind::Template)
                missing.Check(object.Template);
        CheckLayers(layer.Children, missing);
    }
}

void CheckMap(const std::string& path, Missing& missing)
{
    TiledMap map;
    try {
        map = ReadTiledMap(path);
    } catch (const TiledMissingFile& file) {
        // What the file names past this one is known once it is there.
        missing.Check(file.Path);
        return;
    }
    CheckTilesets(map.Tilesets, missing);
    CheckTilesets(map.TemplateTilesets, missing);
    CheckLayers(map.Layers, missing);
}

}  // namespace

std::vector<std::string> MissingTiledFiles(const std::string& source)
{
    Missing missing;
    if (HasWorldExtension(source)) {
        std::set<std::string> maps;  // a world may place one map many times
        for (const TiledWorld::Placement& placement : ReadTiledWorld(source).Maps) {
            std::error_code error;
            if (!maps.insert(placement.Path).second)
                continue;
            if (std::filesystem::exists(placement.Path, error))
                CheckMap(placement.Path, missing);
            else
                missing.Check(placement.Path);
        }
    } else {
        CheckMap(source, missing);
    }
    return missing.Paths;
}

}  // namespace kzm::interop
