/*
 * Checks per-group counters in which -1 marks a group never used and 0 one emptied after use. Tick
 * adds a frame only to groups at 0, and Reset returns both values to their start.
 */
#include <gtest/gtest.h>

#include "game/services/flag_class.h"

namespace {

TEST(VumiFlagClass, CountsStartUnusedAndGrowFromOne) {
    VumiFlagClass f;
    EXPECT_EQ(f.GetCount(7), -1);
    EXPECT_TRUE(f.Increment(7));
    EXPECT_EQ(f.GetCount(7), 1);
    EXPECT_TRUE(f.Increment(7));
    EXPECT_EQ(f.GetCount(7), 2);
    EXPECT_TRUE(f.Decrement(7));
    EXPECT_TRUE(f.Decrement(7));
    // The third Decrement finds 0 already and still returns true.
    EXPECT_TRUE(f.Decrement(7));
    EXPECT_EQ(f.GetCount(7), 0);  // stays at 0
    EXPECT_TRUE(f.Decrement(8));
    EXPECT_EQ(f.GetCount(8), -1);  // an unused group stays unused
}

TEST(VumiFlagClass, OutOfRangeGroupsChangeNothing) {
    VumiFlagClass f;
    EXPECT_FALSE(f.Increment(256));
    EXPECT_FALSE(f.Increment(-1));
    EXPECT_FALSE(f.Decrement(-1));
    EXPECT_FALSE(f.Decrement(256));
    EXPECT_EQ(f.GetCount(300), -1);
    EXPECT_EQ(f.GetCount(-5), -1);
    EXPECT_EQ(f.GetClearedFrames(300), 0);
    // A wrapped index would show here: 256 taken as 0 would leave group 0 at 0, not -1.
    for (int g = 0; g < 256; ++g) EXPECT_EQ(f.counts[g], -1);
}

TEST(VumiFlagClass, TickCountsEmptyFramesAcrossRefills) {
    VumiFlagClass f;
    f.Increment(3);
    f.Decrement(3);
    for (int i = 0; i < 10; ++i) f.Tick();
    f.Increment(3);
    for (int i = 0; i < 4; ++i) f.Tick();  // not empty: no count
    f.Decrement(3);
    for (int i = 0; i < 5; ++i) f.Tick();
    // 10 frames before the refill plus 5 after it: refilling pauses the total without clearing it.
    EXPECT_EQ(f.GetClearedFrames(3), 15);
    EXPECT_EQ(f.GetClearedFrames(4), 0);  // never used: never counted
    EXPECT_EQ(f.ClearedFrames()[3], 15);
    EXPECT_EQ(f.Counts()[3], 0);
    f.Reset();
    EXPECT_EQ(f.GetClearedFrames(3), 0);
    EXPECT_EQ(f.GetCount(3), -1);
}

}  // namespace
