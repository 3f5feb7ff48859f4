#include "render/TileFate.h"

namespace kzm {

TileFaults FaultsOf(const TRKTile& tile, std::int32_t layerCount, const TileSource& source)
{
    TileFaults faults;
    if (tile.Layer < 0)
        faults.Add(TileFault::LayerBelowZero);
    else if (!LayerIsDrawn(tile.Layer, layerCount))
        faults.Add(TileFault::LayerAtOrAboveCount);
    if (!source.TilesetFound)
        faults.Add(TileFault::NoTileset);
    else if (!source.HasImage)
        faults.Add(TileFault::NoImage);
    if (tile.Frame < 0)
        faults.Add(TileFault::FrameNegative);
    else if (source.HasImage && tile.Frame >= source.FrameCount)
        faults.Add(TileFault::FrameBeyondImage);
    if (!ScaleCoversPixels(tile.ScaleX, tile.ScaleY))
        faults.Add(TileFault::CoversNothing);
    if (tile.Width == 0 || tile.Height == 0)
        faults.Add(TileFault::ZeroSize);
    return faults;
}

TilesetIndex::TilesetIndex(const ObjectList& tilesets)
{
    std::int64_t index = 0;
    for (const Ref<Object>& entry : tilesets.Entries()) {
        if (const auto* tileset = As<TRKTileset>(entry))
            if (!First.emplace(tileset->Id, tileset).second)
                ShadowedAt.push_back(index);
        ++index;
    }
}

const TRKTileset* TilesetIndex::Find(std::int32_t id) const
{
    const auto found = First.find(id);
    return found == First.end() ? nullptr : found->second;
}

TileSource TilesetIndex::SourceOf(std::int32_t id) const
{
    const TRKTileset* tileset = Find(id);
    if (!tileset)
        return {};
    const Image* image = tileset->Image.get();
    return {true, image != nullptr, image ? image->FrameCount : 0};
}

}  // namespace kzm
