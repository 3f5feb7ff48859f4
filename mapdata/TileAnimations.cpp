#include "mapdata/TileAnimations.h"

namespace kzm {

std::int64_t TileAnimation::LoopMs() const
{
    std::int64_t total = 0;
    for (const AnimationFrame& frame : Frames) {
        if (frame.DurationMs <= 0)
            return 0;
        total += frame.DurationMs;
    }
    return total;
}

std::int32_t TileAnimation::FrameAt(std::int64_t ms) const
{
    if (Frames.empty())
        return Frame;
    // A whole loop later shows the same frame: a time past the first loop
    // is taken back into it, keeping a boundary's frame the one before it.
    const std::int64_t loop = LoopMs();
    std::int64_t left = ms < 0 ? 0 : ms;
    if (loop > 0 && left > loop)
        left = (left - 1) % loop + 1;
    std::size_t index = 0;
    while (Frames[index].DurationMs > 0 && left > Frames[index].DurationMs) {
        left -= Frames[index].DurationMs;
        index = (index + 1) % Frames.size();
    }
    return Frames[index].Frame;
}

std::int64_t TileAnimation::NextChangeAfter(std::int64_t ms) const
{
    // Taken back into the first loop as FrameAt takes it: a boundary's
    // moment still belongs to the frame before it.
    const std::int64_t loop = LoopMs();
    std::int64_t base = 0;
    std::int64_t left = ms < 0 ? 0 : ms;
    if (loop > 0 && left > loop) {
        base = (left - 1) / loop * loop;
        left -= base;
    }
    std::int64_t end = 0;
    for (const AnimationFrame& frame : Frames) {
        if (frame.DurationMs <= 0)
            return -1;
        end += frame.DurationMs;
        if (end >= left)
            return base + end + 1;
    }
    return -1;  // no frames
}

void TileAnimations::Add(TileAnimation animation)
{
    const std::uint64_t key = Key(animation.TilesetId, animation.Frame);
    if (const auto found = ByKey.find(key); found != ByKey.end()) {
        Animations[found->second] = std::move(animation);
        return;
    }
    ByKey.emplace(key, Animations.size());
    Animations.push_back(std::move(animation));
}

std::int64_t TileAnimations::NextChangeAfter(std::int64_t ms) const
{
    std::int64_t next = -1;
    for (const TileAnimation& animation : Animations)
        if (const std::int64_t change = animation.NextChangeAfter(ms); change >= 0 && (next < 0 || change < next))
            next = change;
    return next;
}

const TileAnimation* TileAnimations::Find(std::int32_t tilesetId, std::int32_t frame) const
{
    const auto found = ByKey.find(Key(tilesetId, frame));
    return found == ByKey.end() ? nullptr : &Animations[found->second];
}

}  // namespace kzm
