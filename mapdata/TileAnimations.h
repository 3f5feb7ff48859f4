// Tile animations: for a tileset Id and a frame, the frames a tile showing
// that frame cycles through and how long each is shown. A map's animations
// travel in the project's additions to the .kzm file (mapdata/KzmAdditions.h),
// which the specified reader never sees; a game hands the table to the
// engine (TMapEngine::SetAnimations) with the time, and the engine draws each
// animated tile's current frame where it would draw its still one.
//
// Timing is Tiled's: every animation starts at time 0 with its first frame
// and all run on one clock. A frame of duration d that starts at s is shown
// for times after s up to and including s + d; a frame of duration 0 is
// shown from then on, and the animation stops there.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/Object.h"

namespace kzm {

struct AnimationFrame {
    std::int32_t Frame = 0;       // a frame of the same tileset
    std::int32_t DurationMs = 0;  // 0 or more; 0 stops the animation on this frame
};

struct TileAnimation {
    std::int32_t TilesetId = 0;
    std::int32_t Frame = 0;  // the still frame the map's tiles carry
    std::vector<AnimationFrame> Frames;

    // The frame shown ms milliseconds after the start (ms below 0 counts as 0).
    std::int32_t FrameAt(std::int64_t ms) const;
    // The time of one pass through every frame; 0 when a frame of no
    // duration stops it before the end or there are no frames.
    std::int64_t LoopMs() const;
    // The first moment after ms that shows another frame's turn (the
    // millisecond after the frame shown at ms ends); -1 when the animation
    // has stopped for good by then.
    std::int64_t NextChangeAfter(std::int64_t ms) const;
};

// The animations of one map, by tileset Id and still frame: the last added
// of one pair wins.
class TileAnimations : public Object {
public:
    void Add(TileAnimation animation);
    // The animation of tiles showing frame of tileset tilesetId; null when
    // they stand still.
    const TileAnimation* Find(std::int32_t tilesetId, std::int32_t frame) const;
    const std::vector<TileAnimation>& All() const { return Animations; }
    bool Empty() const { return Animations.empty(); }
    // The first moment after ms at which any of the animations shows another
    // frame's turn; -1 when every one has stopped for good by then.
    std::int64_t NextChangeAfter(std::int64_t ms) const;

private:
    static std::uint64_t Key(std::int32_t tilesetId, std::int32_t frame)
    {
        return (std::uint64_t{static_cast<std::uint32_t>(tilesetId)} << 32) | static_cast<std::uint32_t>(frame);
    }
    std::vector<TileAnimation> Animations;
    std::unordered_map<std::uint64_t, std::size_t> ByKey;  // into Animations
};

}  // namespace kzm
