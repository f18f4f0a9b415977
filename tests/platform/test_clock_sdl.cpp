// The real clock: a sleep ends only once the counter has moved on by what was asked, so a frame
// clock that sleeps until its due millisecond never wakes before it.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/clock.h"

namespace {

TEST(ClockSdl, SleepEndsOnceTheCounterHasMovedOnByTheTimeAsked) {
    plat::SelectBackend(plat::BackendKind::Sdl);
    for (uint32_t ms : {1u, 2u, 3u, 7u, 25u, 1u, 1u}) {
        const uint32_t before = plat::TimeGetTime();
        plat::Sleep(ms);
        const uint32_t after = plat::TimeGetTime();
        EXPECT_GE(after - before, ms) << ms;
        EXPECT_FALSE(plat::TimeBefore(after, before));
    }
    plat::Sleep(0);  // a yield, never a wait
}

}  // namespace
