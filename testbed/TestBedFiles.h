// The two files the test bed reads from its own folder, and the tileset the
// picture goes to. Whatever makes a map for the test bed (the sample world,
// the import) writes these names; the tools that show a map as the test bed
// would look for the picture beside it under the same name.
//
// Constants alone, needing no library: the layers below the engine that
// write these files (sample/, interop/) include this header and nothing else
// of the test bed. The build reads the two names from here
// (testbed/CMakeLists.txt).
#pragma once

#include <cstdint>

namespace kzm {

inline constexpr char kTestBedMapFile[] = "NewWorld.kzm";
inline constexpr char kTestBedImageFile[] = "resource0.png";
// The Id of the tileset that gets kTestBedImageFile.
inline constexpr std::int32_t kTestBedTilesetId = 0;

}  // namespace kzm
