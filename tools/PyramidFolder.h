// The folder `kzm render --whole --tiles DIR` writes: the tiles of a pyramid
// as DIR/Z/X/Y.png, and DIR/index.html, a page that shows them over Leaflet
// copied beside it, so that the folder works from any static server with no
// network.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "render/TilePyramidLevels.h"

namespace kzm::tool {

// Where Leaflet is looked for: Debian's libjs-leaflet, unless the
// environment's KZM_LEAFLET_DIR names another folder.
std::filesystem::path LeafletFolder();
// The first of Leaflet's two files (leaflet.js, leaflet.css) missing from
// that folder; empty when both are there.
std::filesystem::path MissingLeaflet();

// Writes each tile as a PNG in its place, from several threads at once.
class TileFiles {
public:
    explicit TileFiles(std::filesystem::path folder) : Folder(std::move(folder)) {}
    // False when the tile cannot be written; the first such failure's words
    // are kept.
    bool Write(const PyramidTile& tile);
    // Once every Write has returned.
    const std::string& Error() const { return FirstError; }
    std::int64_t Count() const { return Written; }

private:
    std::filesystem::path Folder;
    std::atomic<std::int64_t> Written{0};
    std::mutex Lock;
    std::string FirstError;
};

// Removes the levels of a pyramid that kzm wrote into folder before (its
// page is there), so that tiles now empty do not linger: the folders named
// by digits alone. Anything else in the folder is left as it is.
void RemoveOldLevels(const std::filesystem::path& folder);

// What the page shows: the grid in pixels of the deepest zoom, and a title.
struct PyramidPage {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    int DeepestZoom = 0;
    std::string Title;
};

// Writes index.html and Leaflet's two files into folder; false, said on
// standard error, when one cannot be read or written.
bool WritePage(const std::filesystem::path& folder, const PyramidPage& page);

}  // namespace kzm::tool
