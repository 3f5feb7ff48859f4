/*
 * Turns microsecond readings into whole-millisecond frame times, capping each gap and carrying the
 * leftover microseconds into the next tick so that the ticks add up to the elapsed time.
 */
#include "platform/FrameClock.h"

#include <algorithm>
#include <chrono>

namespace kzm {

FrameClock::FrameClock(std::function<std::int64_t()> now) : Now(std::move(now))
{
    if (!Now)
        Now = [] {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
}

std::int64_t FrameClock::Tick()
{
    const std::int64_t now = Now();
    if (Last < 0) {
        Last = now;
        return 0;
    }
    // For example, two gaps of 1500 us give 1 ms with 500 carried, then (1500 + 500) / 1000 = 2 ms
    // with 0 carried; a clock that reads earlier than before counts as 0.
    const std::int64_t passed = std::clamp<std::int64_t>(now - Last, 0, kLongestFrameMs * 1000) + CarriedUs;
    Last = now;
    CarriedUs = passed % 1000;
    return passed / 1000;
}

}  // namespace kzm
