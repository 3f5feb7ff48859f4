// The time each frame took, for what moves with time rather than by the
// frame, such as tile animations (TMapEngine::AdvanceAnimations): whole
// milliseconds from one tick to the next, the fractions carried over, so
// that the ticks add up to the time that passed.
#pragma once

#include <cstdint>
#include <functional>

namespace kzm {

class FrameClock {
public:
    // A frame that took longer (the window was dragged, the map reloaded)
    // counts as this long, so that what moves with time does not leap.
    static constexpr std::int64_t kLongestFrameMs = 250;

    // Reads the time from now, microseconds from any fixed start; the
    // system's steady clock by default.
    explicit FrameClock(std::function<std::int64_t()> now = {});

    // Milliseconds since the tick before, at most kLongestFrameMs; 0 at the
    // first tick.
    std::int64_t Tick();

private:
    std::function<std::int64_t()> Now;
    std::int64_t Last = -1;      // microseconds at the tick before; -1 before the first
    std::int64_t CarriedUs = 0;  // the part of a millisecond not yet handed out
};

}  // namespace kzm
