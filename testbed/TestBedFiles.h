// The two files the test bed reads from its own folder, and the tileset the
// picture goes to. Whatever makes a map for the test bed (the sample world,
// the import) writes these names; the tools that show a map as the test bed
// would look for the picture beside it under the same name.
//
// A map whose pictures one image cannot hold (an imported world) has more
// tilesets, each with a picture numbered on from the test bed's: the test
// bed shows tileset 0 alone, the tools attach each one found beside the map.
//
// Constants alone, needing no library: the layers below the engine that
// write these files (sample/, interop/) include this header and nothing else
// of the test bed. The build reads the two names from here
// (testbed/CMakeLists.txt).
#pragma once

#include <cstdint>
#include <string>

namespace kzm {

inline constexpr char kTestBedMapFile[] = "NewWorld.kzm";
inline constexpr char kTestBedImageFile[] = "resource0.png";
// The Id of the tileset that gets kTestBedImageFile.
inline constexpr std::int32_t kTestBedTilesetId = 0;

// The picture of tileset id beside a map: kTestBedImageFile for tileset 0,
// "resource1.png" for tileset 1 and so on.
inline std::string TilesetImageFile(std::int32_t id)
{
    std::string name = kTestBedImageFile;
    return name.replace(name.find('0'), 1, std::to_string(id));
}

}  // namespace kzm
