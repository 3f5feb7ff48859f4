// A map file and the pictures of its tilesets: attaching a picture to the
// tileset it is for, the picture a folder holds for each tileset, and the
// map's tile animations. The game kit's load (game/GameMap.h), the tools and
// the viewer (desktop and browser) find pictures through here, so that they
// agree on which picture a tileset gets and on how a failure reads.
//
// Error policy: nothing here prints or throws; a picture that is not
// attached comes back to the caller, and a refused read as its reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mapdata/KzmAdditions.h"
#include "mapdata/TRKLevel.h"
#include "mapdata/TRKTileset.h"

namespace kzm {

// A picture file for the tileset whose Id is Id.
struct TilesetImage {
    int Id = 0;
    std::string Path;
};

// Gives each image to SetImage of the first tileset with that Id, as the
// world map's SetTilesetPath does: PNG alone, as the test bed reads it (the
// game kit's load reads every format, with the reason for a refusal). Returns the ones that left no image on a
// tileset: no tileset has the Id, or the file could not be loaded or cut.
[[nodiscard]] std::vector<TilesetImage> AttachImages(TRKLevel& level, const std::vector<TilesetImage>& images);

// Why the image is not on a tileset, as every program says it.
std::string NoImageText(const TilesetImage& image);

// A map that cannot be read, and why, as every program says it: "cannot
// read MAP: REASON".
std::string CannotReadText(const std::string& map, const std::string& reason);

// The file names a tileset's picture may have beside its map, in the order
// they are looked for: the file name of the tileset's own ImagePath (the
// name the map gives it, without its folder, which is another machine's),
// then TilesetImageFile (testbed/TestBedFiles.h), the test bed's picture
// numbered on.
std::vector<std::string> PictureNames(const TRKTileset& tileset);

// The picture in folder for each tileset of the level, by PictureNames, the
// first tileset of an Id alone (the one that draws). When no tileset finds
// one and folder holds exactly one .png file, that picture goes to tileset
// 0, as the test bed's page takes a picked picture whatever its name.
std::vector<TilesetImage> PicturesInFolder(TRKLevel& level, const std::string& folder);

// A tileset that found no picture, by the names it looked for: "no picture
// for tileset 1 (walls.png or resource1.png)".
std::string NoPictureText(const TRKTileset& tileset);

// The tile animations a map's additions hold (a read of them, from
// mapdata/KzmAdditions.h): none when the map has none, or when they are
// refused, which Failure then says (CannotReadText).
struct MapAnimations {
    Ref<const TileAnimations> Table;
    std::string Failure;
};
MapAnimations AnimationsOf(const std::string& map, const std::optional<AdditionsRead>& read);

}  // namespace kzm
