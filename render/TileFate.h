// Whether the engine draws a tile, and if not, why: the one rule that the
// engine's draw, a whole-map picture, `kzm info` and the export share, so
// that none of them can disagree with the engine about the same tile.
//
// The rule looks at the tile alone and at what its tileset offers it; where
// the tile lies against the view (the cull) is the engine's own business.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "core/ObjectList.h"
#include "image/Image.h"
#include "mapdata/TRKTile.h"
#include "mapdata/TRKTileset.h"

namespace kzm {

// Each reason a tile is never drawn, draws nothing, or draws only sometimes.
enum class TileFault : std::uint8_t {
    LayerBelowZero,       // Draw walks layers 0 to LayerCount - 1 only
    LayerAtOrAboveCount,  // likewise
    NoTileset,            // no tileset has its TilesetId
    NoImage,              // its tileset has no image attached
    FrameNegative,
    FrameBeyondImage,  // at or beyond its image's frame count
    CoversNothing,     // a scale of 0 or not a finite number: drawn, but no pixel changes
    ZeroSize,          // Width or Height 0: no cull margin, so drawn only while its corner is in the view
};

class TileFaults {
public:
    void Add(TileFault fault) { Bits |= Bit(fault); }
    bool Has(TileFault fault) const { return (Bits & Bit(fault)) != 0; }
    bool Empty() const { return Bits == 0; }
    // Draw makes no DrawImageFrame for the tile wherever the view is.
    bool NeverDrawn() const
    {
        return (Bits &
                (Bit(TileFault::LayerBelowZero) | Bit(TileFault::LayerAtOrAboveCount) | Bit(TileFault::NoTileset) |
                 Bit(TileFault::NoImage) | Bit(TileFault::FrameNegative) | Bit(TileFault::FrameBeyondImage))) != 0;
    }
    // The tile changes no pixel wherever the view is.
    bool ShowsNothing() const { return NeverDrawn() || Has(TileFault::CoversNothing); }

private:
    static constexpr std::uint16_t Bit(TileFault fault) { return std::uint16_t(1u << static_cast<unsigned>(fault)); }
    std::uint16_t Bits = 0;
};

// The pieces of the rule, for the engine's inner loop.
// Draw draws layer only when it lies in 0 to LayerCount - 1.
constexpr bool LayerIsDrawn(std::int32_t layer, std::int32_t layerCount)
{
    return layer >= 0 && layer < layerCount;
}
// The display draws only a frame the image has.
inline bool FrameIsDrawable(const Image* image, std::int32_t frame)
{
    return image && frame >= 0 && frame < image->FrameCount;
}
// A scale of 0, or one that is not a finite number, draws a quad of no pixels.
inline bool ScaleCoversPixels(float scaleX, float scaleY)
{
    return scaleX != 0.0f && scaleY != 0.0f && std::isfinite(scaleX) && std::isfinite(scaleY);
}

// What a tile's tileset offers it: no tileset, a tileset without an image,
// or an image of FrameCount frames.
struct TileSource {
    bool TilesetFound = false;
    bool HasImage = false;
    std::int32_t FrameCount = 0;
};

// Every fault of the tile, each judged on its own (a tile on a negative layer
// with a frame beyond its image has both).
TileFaults FaultsOf(const TRKTile& tile, std::int32_t layerCount, const TileSource& source);

// The tilesets as the engine finds them: the first of each Id in list order,
// passing over entries of other classes. Built once from a list, so that a
// tool judging millions of tiles looks each up in a map, not a walk.
class TilesetIndex {
public:
    // Points into tilesets, which must outlive the index.
    explicit TilesetIndex(const ObjectList& tilesets);

    // The tileset the engine draws a tile of this Id with; null when none has it.
    const TRKTileset* Find(std::int32_t id) const;
    // What that tileset offers, with its attached image.
    TileSource SourceOf(std::int32_t id) const;
    // List positions (counting every entry) of tilesets that an earlier one's
    // Id shadows, so that they are never used.
    const std::vector<std::int64_t>& Shadowed() const { return ShadowedAt; }

private:
    std::map<std::int32_t, const TRKTileset*> First;
    std::vector<std::int64_t> ShadowedAt;
};

}  // namespace kzm
