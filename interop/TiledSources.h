// The files a Tiled map or world needs that are not there yet, for a caller
// that gathers them one by one (the viewer page fetches them from its
// server, or finds them among the files picked): it asks, supplies what it
// can, and asks again until nothing more is missing.
#pragma once

#include <string>
#include <vector>

namespace kzm::interop {

// What source (a map or a world, by its path) names and is missing, as far
// as what is there can be read: a world's maps; a map's external tilesets
// and templates; the pictures of its tilesets, tiles and image layers. Each
// path is resolved as the import resolves it, and named once. Throws
// TiledError when something that is there cannot be read.
std::vector<std::string> MissingTiledFiles(const std::string& source);

}  // namespace kzm::interop
