// The frame clock: whole milliseconds a frame, fractions carried over, a
// stall cut short.
#include "platform/FrameClock.h"

#include <vector>

#include <gtest/gtest.h>

namespace kzm {
namespace {

TEST(FrameClock, TicksAddUpToTheTimeThatPassedAndAStallCountsAsTheLongestFrame)
{
    std::int64_t now = 1'000'000;
    FrameClock clock([&now] { return now; });
    EXPECT_EQ(clock.Tick(), 0);
    // Three frames of 16,667 us: 16, 16 and 17 ms, 50 in all.
    std::vector<std::int64_t> ticks;
    for (int frame = 0; frame < 3; ++frame) {
        now += 16667;
        ticks.push_back(clock.Tick());
    }
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{16, 33 - 16, 50 - 33}));
    now += 5'000'000;
    EXPECT_EQ(clock.Tick(), FrameClock::kLongestFrameMs);
    now -= 10;  // a clock that steps back counts no time
    EXPECT_EQ(clock.Tick(), 0);
}

}  // namespace
}  // namespace kzm
