// The map's game data (mapdata/MapGameData.h) written back into the Tiled
// layers an export makes: its objects as Tiled objects, and its layer names
// as Tiled's, groups made again from the "group/layer" names. Internal to
// the export (interop/TiledExport.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interop/TiledMap.h"
#include "mapdata/MapGameData.h"

namespace kzm::interop {

// The object as a Tiled object of its shape, at its map pixels (an export's
// map starts at the level's (0, 0)). A tile object's geometry and gid are
// the caller's: its gid here names a tileset of the map it came from.
TiledObject TiledObjectOf(const MapObject& object);

// Where a tile object's tile lies in the level: the pixel its picture's
// top-left corner was placed on, rounded as the import rounds it.
struct TilePlace {
    std::int32_t X = 0, Y = 0;
    auto operator<=>(const TilePlace&) const = default;
};
TilePlace PlaceOf(const MapObject& object);

// Appends layers to a map's list, each into the groups its name gives
// ("a/b/name": group "a", in it group "b", in it "name"); a layer whose
// groups are the last layer's shares them.
class LayerNester {
public:
    explicit LayerNester(std::vector<TiledLayer>& top) : Top(top) {}

    // layer.Name is the full name; the layer keeps its last part.
    void Add(TiledLayer layer);

private:
    std::vector<TiledLayer>& Top;
};

}  // namespace kzm::interop
