/*
 * Gathers a map's problems while its tiles and animations are fed in one by one, then hands over a
 * report. The constructor makes one MapProblem slot for each kind up to AnimationStops and counts
 * shadowed tilesets first. Add counts each tile, widens the bounds and counts each of its faults
 * under the tile's arrival index. AddAnimations does the same for animations, by position. Count
 * keeps a total, the first kListedPositions indices, and named missing parts merged by tileset and
 * frame. Finish moves the report out, so it comes last, once.
 */
#include "render/MapCheck.h"

#include <algorithm>

namespace kzm {

MapCheck::MapCheck(const TRKLevel& level)
    : LayerCount(level.Dimensions->LayerCount),
      Tilesets(*level.Tilesets),
      Found(static_cast<std::size_t>(MapProblemKind::AnimationStops) + 1)
{
    // Each slot carries its own kind, so Finish can move found problems out without losing which
    // kind they are.
    for (std::size_t kind = 0; kind < Found.size(); ++kind)
        Found[kind].Kind = static_cast<MapProblemKind>(kind);
    // These are counted under the tileset's index, not a tile's.
    for (const std::int64_t index : Tilesets.Shadowed())
        Count(MapProblemKind::ShadowedTileset, index);
}

void MapCheck::Count(MapProblemKind kind, std::int64_t index)
{
    MapProblem& problem = Problem(kind);
    // The total always grows, but only early indices are kept: with 5 listed, the sixth tile
    // raises Count to 6 and stores nothing.
    if (problem.Count++ < static_cast<std::int64_t>(kListedPositions))
        problem.First.push_back(index);
}

void MapCheck::Count(MapProblemKind kind, std::int64_t index, const MissingPart& missing)
{
    Count(kind, index);
    MapProblem& problem = Problem(kind);
    // A tileset and frame already named only raise that entry's Tiles; the index was counted
    // above.
    for (MissingPart& named : problem.Named)
        if (named.TilesetId == missing.TilesetId && named.Frame == missing.Frame) {
            ++named.Tiles;
            return;
        }
    // Past kListedMissing distinct parts, only Unnamed grows.
    if (problem.Named.size() < kListedMissing) {
        problem.Named.push_back(missing);
        problem.Named.back().Tiles = 1;
    } else {
        ++problem.Unnamed;
    }
}

void MapCheck::Add(const TRKTile& tile)
{
    // A tile's index is its zero-based order of arrival.
    const std::int64_t index = Report.TileCount++;
    ++Report.TilesPerLayer[tile.Layer];
    TileBounds& bounds = Report.Bounds;
    bounds.Left = std::min<std::int64_t>(bounds.Left, tile.X);
    bounds.Top = std::min<std::int64_t>(bounds.Top, tile.Y);
    // The edge is summed in 64 bits, so a far tile's X plus Width cannot overflow.
    bounds.Right = std::max<std::int64_t>(bounds.Right, std::int64_t{tile.X} + tile.Width);
    bounds.Bottom = std::max<std::int64_t>(bounds.Bottom, std::int64_t{tile.Y} + tile.Height);

    const TileSource source = Tilesets.SourceOf(tile.TilesetId);
    const TileFaults faults = FaultsOf(tile, LayerCount, source);
    if (faults.Empty())
        return;
    if (faults.Has(TileFault::LayerBelowZero))
        Count(MapProblemKind::LayerBelowZero, index);
    if (faults.Has(TileFault::LayerAtOrAboveCount))
        Count(MapProblemKind::LayerAtOrAboveCount, index);
    if (faults.Has(TileFault::NoTileset))
        Count(MapProblemKind::NoTileset, index, {tile.TilesetId, std::nullopt, 0, 0});
    // A tileset without an image is no problem of the map: images are given
    // when the map is shown.
    if (faults.Has(TileFault::FrameNegative))
        Count(MapProblemKind::FrameNegative, index);
    // The frame is named together with the image's frame count.
    if (faults.Has(TileFault::FrameBeyondImage))
        Count(MapProblemKind::FrameBeyondImage, index, {tile.TilesetId, tile.Frame, source.FrameCount, 0});
    if (faults.Has(TileFault::CoversNothing))
        Count(MapProblemKind::CoversNothing, index);
    if (faults.Has(TileFault::ZeroSize))
        Count(MapProblemKind::ZeroSize, index);
}

void MapCheck::AddAnimations(const TileAnimations& animations)
{
    // An animation's index is its position in All().
    std::int64_t index = 0;
    for (const TileAnimation& animation : animations.All()) {
        const TileSource source = Tilesets.SourceOf(animation.TilesetId);
        if (!source.TilesetFound)
            Count(MapProblemKind::AnimationNoTileset, index, {animation.TilesetId, std::nullopt, 0, 0});
        // Named by its first frame outside; like a tile's frame, checked
        // against an image only when one is attached.
        for (const AnimationFrame& frame : animation.Frames)
            if (frame.Frame < 0 || (source.HasImage && frame.Frame >= source.FrameCount)) {
                Count(MapProblemKind::AnimationFrameOutside, index,
                      {animation.TilesetId, frame.Frame, source.FrameCount, 0});
                // One bad frame is enough: the animation is counted once, named by its first frame
                // out of range.
                break;
            }
        // Any frame lasting 0 ms counts the animation once.
        if (std::any_of(animation.Frames.begin(), animation.Frames.end(),
                        [](const AnimationFrame& frame) { return frame.DurationMs == 0; }))
            Count(MapProblemKind::AnimationStops, index);
        ++index;
    }
}

MapReport MapCheck::Finish()
{
    // Only kinds actually found are kept, in kind order.
    for (MapProblem& problem : Found)
        if (problem.Count > 0)
            Report.Problems.push_back(std::move(problem));
    return std::move(Report);
}

}  // namespace kzm
