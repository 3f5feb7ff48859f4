// What a look at a whole map finds: how many tiles each layer holds, where
// they lie, and every fault that keeps tiles from being drawn, judged by the
// engine's own rule (render/TileFate.h), each counted with the first few
// tiles that have it; and what in the map's tile animations the engine cannot
// play as they say. `kzm info` prints it; a map maker's pipeline may check it.
//
// The tiles are looked at one at a time, as a map streams past: what is kept
// grows with the tilesets, the layers and the names listed, never with the
// tiles, so a hostile map cannot make it grow without end.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "mapdata/TRKLevel.h"
#include "mapdata/TileAnimations.h"
#include "render/TileFate.h"

namespace kzm {

// List positions named with a problem: enough to find the first cases.
constexpr std::size_t kListedPositions = 5;
// Distinct missing tileset Ids or frames named with a problem, in the order
// first met; tiles that ask for any other are only counted.
constexpr std::size_t kListedMissing = 16;

// The kinds of problem, in the order a report lists them.
enum class MapProblemKind {
    LayerAtOrAboveCount,  // tiles on a layer Draw never reaches
    LayerBelowZero,
    NoTileset,         // tiles whose TilesetId no tileset has
    FrameBeyondImage,  // tiles whose frame their attached image does not have
    FrameNegative,
    CoversNothing,    // tiles with a scale of 0 or not a finite number
    ZeroSize,         // tiles of no Width or Height: drawn only while their corner is in the view
    ShadowedTileset,  // tilesets whose Id an earlier tileset has: never used
    // Animations (an animation whose still frame no tile shows is no problem):
    AnimationNoTileset,     // on a tileset Id no tileset has: never played
    AnimationFrameOutside,  // showing a negative frame, or one beyond their tileset's attached image: drawn as nothing
    AnimationStops,         // with a frame of duration 0: the animation stops on it
};

// What the tiles (or animations) of a problem ask for that is not there: a
// tileset Id no tileset has, or a frame beyond the image of that tileset
// (with the image's frame count), and how many tiles (or animations) ask for
// it.
struct MissingPart {
    std::int32_t TilesetId = 0;
    std::optional<std::int32_t> Frame;
    std::int32_t FrameCount = 0;
    std::int64_t Tiles = 0;
};

struct MapProblem {
    MapProblemKind Kind = MapProblemKind::LayerBelowZero;
    std::int64_t Count = 0;
    // List positions (of tiles, of tilesets for ShadowedTileset, of the
    // table's animations for the Animation kinds), the first kListedPositions.
    std::vector<std::int64_t> First{};
    // NoTileset, FrameBeyondImage and their animations' twins, at most kListedMissing.
    std::vector<MissingPart> Named{};
    std::int64_t Unnamed = 0;  // tiles (or animations) asking for one past that list
};

// The rectangle of the tiles' own X, Y, Width and Height, in map pixels.
struct TileBounds {
    std::int64_t Left = std::numeric_limits<std::int64_t>::max();
    std::int64_t Top = std::numeric_limits<std::int64_t>::max();
    std::int64_t Right = std::numeric_limits<std::int64_t>::min();
    std::int64_t Bottom = std::numeric_limits<std::int64_t>::min();
    bool Empty() const { return Left > Right; }
};

struct MapReport {
    std::int64_t TileCount = 0;
    std::map<std::int32_t, std::int64_t> TilesPerLayer;
    TileBounds Bounds;
    std::vector<MapProblem> Problems;  // those found, in MapProblemKind's order
};

class MapCheck {
public:
    // The level's dimensions and tilesets are complete, images attached; the
    // level must outlive the check.
    explicit MapCheck(const TRKLevel& level);

    // The next tile in list order.
    void Add(const TRKTile& tile);
    // The map's animation table (what its additions carry), each animation
    // judged against the tilesets as the engine would play it.
    void AddAnimations(const TileAnimations& animations);
    MapReport Finish();

private:
    MapProblem& Problem(MapProblemKind kind) { return Found[static_cast<std::size_t>(kind)]; }
    void Count(MapProblemKind kind, std::int64_t index);
    void Count(MapProblemKind kind, std::int64_t index, const MissingPart& missing);

    std::int32_t LayerCount;
    TilesetIndex Tilesets;
    MapReport Report;
    std::vector<MapProblem> Found;  // one for each kind
};

}  // namespace kzm
