/*
 * Checks how per-frame button states become triggers: a newly pressed bit triggers at once, then
 * again on consecutive frames after a countdown while it stays held. The state is a current and a
 * previous mask plus one countdown per button, so results depend on how many frames were fed in
 * and on what came before. Further tests pin the exchange of the left and right device bits, first
 * as a plain conversion, then through scripted headless key events and Update.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/services/control.h"
#include "orlix/input.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"

namespace {

// The frames (1-based) on which the bit triggers while the button is held for `frames` frames.
std::vector<int> TriggerFrames(VumiControl& pad, uint16_t bit, int frames) {
    std::vector<int> out;
    for (int f = 1; f <= frames; ++f) {
        pad.SetButtons(bit);
        if (pad.trigger & bit) out.push_back(f);
    }
    return out;
}

// No release comes first here. The countdown loses one per held frame from frame 2 on, so a first
// repeat in frame 22 fits a start of 20.
TEST(VumiControl, HeldFromTheStartRepeatsFromFrame22) {
    VumiControl pad;
    const std::vector<int> t = TriggerFrames(pad, VumiControl::kButtonA, 24);
    EXPECT_EQ(t, (std::vector<int>{1, 22, 23, 24}));
}

TEST(VumiControl, AfterAReleaseTheDelayIsThirtyFrames) {
    VumiControl pad;
    pad.SetButtons(0);
    EXPECT_EQ(pad.repeat[4], 30);
    // From 30, frame 2 leaves 29 and frame 31 leaves 0, so frame 32 is the first repeat.
    const std::vector<int> t = TriggerFrames(pad, VumiControl::kButtonA, 34);
    EXPECT_EQ(t, (std::vector<int>{1, 32, 33, 34}));
    pad.SetButtons(0);  // let go: previous holds the bit, the counter is back at 30
    EXPECT_EQ(pad.trigger, 0);
    EXPECT_TRUE(pad.previous & VumiControl::kButtonA);
    EXPECT_EQ(pad.repeat[4], 30);
}

TEST(VumiControl, SinglePressesAndIndependentButtons) {
    VumiControl pad;
    pad.SetButtons(0);
    pad.SetButtons(VumiControl::kUp | VumiControl::kButtonC);
    EXPECT_EQ(pad.trigger, VumiControl::kUp | VumiControl::kButtonC);
    pad.SetButtons(VumiControl::kButtonC);
    EXPECT_EQ(pad.trigger, 0);
    EXPECT_EQ(pad.repeat[6], 29);  // C counts down from its second held frame
    EXPECT_EQ(pad.repeat[0], 30);  // up was let go
    pad.SetButtons(VumiControl::kButtonC | VumiControl::kUp);
    EXPECT_EQ(pad.trigger, VumiControl::kUp);
    EXPECT_EQ(pad.current, VumiControl::kButtonC | VumiControl::kUp);
    EXPECT_EQ(pad.previous, VumiControl::kButtonC);
}

TEST(VumiControl, DeviceBitsSwapLeftAndRight) {
    struct Case {
        uint32_t raw;
        uint16_t pad;
    };
    const Case cases[] = {
        {0x04, VumiControl::kLeft},
        {0x08, VumiControl::kRight},
        {0x0C, 0x0C},
        {0x01, VumiControl::kUp},
        {0x72, 0x72},
        {0x8000 | 0x3F0 | 0x04, 0x70 | 0x08},
    };
    // In the last case the bits above 0x70 are dropped, and 0x04 comes out as 0x08.
    for (const Case& c : cases) EXPECT_EQ(VumiControl::SwapHorizontal(c.raw), c.pad) << std::hex << c.raw;
}

}  // namespace

namespace {

TEST(VumiControl, KeyboardLeftAndRightArriveSwapped) {
    plat::SelectBackend(plat::BackendKind::Headless);
    // Bindings 6 and 9 are the device's bits 0x04 (left) and 0x08 (right), as the game binds them.
    ASSERT_TRUE(SetKey(g_input.number, 6, plat::vk::Left));
    ASSERT_TRUE(SetKey(g_input.number, 9, plat::vk::Right));
    ASSERT_TRUE(SetKey(g_input.number, 12, 'Z'));
    plat::headless::SetTime(1000);
    VumiControl pad;
    // The event time equals the clock set above, so RunDueScript delivers the key before Update
    // reads it.
    plat::headless::ScheduleKey(1000, plat::vk::Right, true);
    plat::headless::RunDueScript();
    EXPECT_EQ(pad.Update(), VumiControl::kRight);
    EXPECT_EQ(pad.trigger, VumiControl::kRight);
    plat::headless::ScheduleKey(1000, plat::vk::Right, false);
    plat::headless::ScheduleKey(1000, plat::vk::Left, true);
    plat::headless::ScheduleKey(1000, 'Z', true);
    plat::headless::RunDueScript();
    EXPECT_EQ(pad.Update(), VumiControl::kLeft | VumiControl::kButtonA);
    EXPECT_EQ(pad.previous, VumiControl::kRight);
    plat::headless::ScheduleKey(1000, plat::vk::Left, false);
    plat::headless::ScheduleKey(1000, 'Z', false);
    plat::headless::RunDueScript();
    EXPECT_EQ(pad.Update(), 0);
}

}  // namespace
