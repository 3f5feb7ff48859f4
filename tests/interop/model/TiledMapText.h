// A TiledMap as text, one line per element and every field on it, so that
// two reads compare with one equality and a failure shows the difference.
#pragma once

#include <string>

#include "interop/TiledMap.h"

namespace kzm::test {

// Pictures are shown by their path relative to the map's folder. What says
// which syntax a file is in is left out: the map's own name, and the
// extension of a tileset or template file it names (t.tsx and t.tsj are
// both "t").
std::string DescribeTiledMap(const interop::TiledMap& map);

}  // namespace kzm::test
