/*
 * Drives the input objects against the headless backend, where held keys, plugged joysticks and
 * the clock are all set by hand. A case binds keys or a joystick to an object, sets the device
 * state and compares the mask from ReadInput bit for bit. The object table is global and outlives
 * a case, so the fixture resets the devices and the time, and the cases that change bindings share
 * one object that is emptied on use. The case that fills the table has to run last, because no
 * object can be created after it.
 */
#include <gtest/gtest.h>

#include "orlix/input.h"
#include "orlix/input_internal.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/headless/joystick_headless.h"
#include "platform/keys.h"

namespace {

// Reports 12 buttons on purpose, two more than ReadInput has bits for. The half range is 65535 / 2
// = 32767, which Centred() uses as the rest position.
plat::JoystickCaps FullRange() {
    plat::JoystickCaps caps;
    caps.xMax = caps.yMax = caps.zMax = caps.rMax = 65535;
    caps.buttons = 12;
    return caps;
}

plat::JoystickPos Centred() {
    plat::JoystickPos pos;
    pos.x = pos.y = pos.z = pos.r = 32767;
    return pos;
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SelectBackend(plat::BackendKind::Headless);
        plat::ReleaseAllKeys();
        for (int i = 0; i < plat::kMaxJoysticks; ++i) plat::headless::UnplugJoystick(i);
        plat::headless::AdvanceTime(10000);  // past any retry time of an earlier test
    }
    void TearDown() override { plat::ReleaseAllKeys(); }
    // One object of the suite's own, emptied for each use (the table holds only 8).
    int32_t Fresh() {
        // The static is set on the first call only, so all cases of the process take up a single
        // table entry. Two calls within one case return the same number, and the second wipes what
        // the first caller had bound.
        static const int32_t n = CreateInputObject();
        EXPECT_NE(n, kNoInputObject);
        g_inputObjects[n] = InputObject{};
        return n;
    }
};

TEST_F(InputTest, TheGamesObjectAndItsBindings) {
    EXPECT_EQ(g_input.number, 3);
    // Counts the GInputObject instances, not the table entries: the ready-made objects 0 to 2
    // exist already and are not included.
    EXPECT_EQ(g_inputObjectCount, 1);
    const uint32_t keys[] = {plat::vk::Up, plat::vk::Down, plat::vk::Left, plat::vk::Right, 'Z', 'X', 'C'};
    // A binding number is the bit times three plus the place among that bit's keys, so i * 3 is
    // the first key of bit i: 'C' goes to binding 18, bit 6, mask 0x40.
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(SetKey(g_input.number, i * 3, keys[i]));
    for (int i = 0; i < 7; ++i) {
        plat::SetKeyHeld(static_cast<int>(keys[i]), true);
        EXPECT_EQ(ReadInput(g_input.number, nullptr), 1u << i) << i;
        plat::SetKeyHeld(static_cast<int>(keys[i]), false);
    }
    plat::SetKeyHeld(plat::vk::Up, true);
    plat::SetKeyHeld('C', true);
    plat::SetKeyHeld(plat::vk::Escape, true);  // whatever the bindings
    EXPECT_EQ(ReadInput(g_input.number, nullptr), 0x1u | 0x40u | 0x8000u);
}

TEST_F(InputTest, ReadyMadeObjects) {
    struct Case {
        int32_t object;
        int32_t binding;
        uint32_t key;
    };
    // Binding 13 is 4 * 3 + 1, the second key of mask 0x10. Binding 14 would be its third, and 0
    // is the answer for a place that holds no key.
    const Case cases[] = {
        {0, 0, 'K'},
        {0, 1, plat::vk::Up},
        {0, 2, plat::vk::Numpad0 + 8},
        {0, 11, plat::vk::Numpad0 + 6},
        {0, 12, 'Z'},
        {0, 13, plat::vk::Space},
        {0, 14, 0},
        {0, 18, plat::vk::Shift},
        {0, 21, 'Q'},
        {0, 36, plat::vk::F2},
        {1, 12, plat::vk::Numpad0},
        {1, 15, plat::vk::Numpad0 + 5},
        {1, 36, 0},
        {2, 0, 'E'},
        {2, 3, 'C'},
        {2, 15, 'X'},
        {2, 16, 'D'},
        {2, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetKey(c.object, c.binding), c.key) << c.object << " " << c.binding;
    // Joysticks are numbered from 1 here, since 0 means none, while the headless backend counts
    // its slots from 0.
    EXPECT_EQ(GetJoystick(0), 1);
    EXPECT_EQ(GetJoystick(2), 2);
    EXPECT_EQ(GetJoystick(7), 0);  // not in use
}

TEST_F(InputTest, BindingsAppendReplaceAndRemove) {
    int32_t n = Fresh();
    ASSERT_TRUE(SetKey(n, 3, 'J'));
    ASSERT_TRUE(SetKey(n, 4, 'S'));  // a second key for 0x2
    EXPECT_EQ(GetKey(n, 3), uint32_t{'J'});
    EXPECT_EQ(GetKey(n, 4), uint32_t{'S'});
    ASSERT_TRUE(SetKey(n, 3, 0));  // the first goes, the second moves up
    EXPECT_EQ(GetKey(n, 3), uint32_t{'S'});
    EXPECT_EQ(GetKey(n, 4), 0u);
    ASSERT_TRUE(SetKey(n, 3, 0x10000 | 'T'));  // replaced; only the low 16 bits are kept
    EXPECT_EQ(GetKey(n, 3), uint32_t{'T'});
    // Valid bindings are 0 to 41. Object 7 lies inside the table but has not been created, and is
    // refused like the negative number.
    EXPECT_FALSE(SetKey(n, 42, 'A'));
    EXPECT_FALSE(SetKey(7, 0, 'A'));
    EXPECT_FALSE(SetKey(-1, 0, 'A'));

    // Three keys for each of the 14 bits fill the list's 42 entries.
    int32_t full = Fresh();
    plat::ReleaseAllKeys();
    // Binding b is the third place of its bit. While the bit has fewer keys the new one is
    // appended, so three calls with the same number store 'A', 'B' and 'C' in turn instead of
    // replacing each other.
    for (int b = 2; b < kMaxKeyBindings; b += 3) {
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(SetKey(full, b, 'A' + k));
    }
    EXPECT_EQ(g_inputObjects[full].bindings[kMaxKeyBindings - 1].mask, 1u << 13);
    // Places count from 0, so 3 asks for a fourth key. Not found is reported as kMaxKeyBindings,
    // one past the last entry.
    EXPECT_EQ(FindKeyBinding(full, 1u << 13, 3), kMaxKeyBindings);
    EXPECT_EQ(GetKey(full, 40), uint32_t{'B'});
    plat::SetKeyHeld('C', true);
    // 'C' is bound to all 14 bits, so one held key sets the whole mask.
    EXPECT_EQ(ReadInput(full, nullptr), 0x3FFFu);
}

TEST_F(InputTest, JoystickDirectionsButtonsAndAnalogValues) {
    int32_t n = Fresh();
    ASSERT_TRUE(SetJoystick(n, 1));
    plat::headless::PlugJoystick(0, FullRange(), Centred());
    struct Case {
        uint32_t x, y, buttons;
        // Button k sets bit k + 4: button 0 gives 0x10 and button 9 gives 0x2000. Buttons from 10
        // up are dropped, so all 32 held give 0x3FF0.
        uint32_t bits;
    };
    // Half range 32767; a quarter of it is 8191 either side of 32767.
    const Case cases[] = {
        {32767, 32767, 0, 0},        {32767 - 8191, 32767, 0, 0},        {32767 - 8192, 32767, 0, 0x4},
        {32767 + 8191, 32767, 0, 0}, {32767 + 8192, 32767, 0, 0x8},      {32767, 0, 0, 0x1},
        {32767, 65535, 0, 0x2},      {0, 0, 0x1, 0x4 | 0x1 | 0x10},      {32767, 32767, 1u << 9, 0x2000},
        {32767, 32767, 1u << 10, 0}, {32767, 32767, 0xFFFFFFFF, 0x3FF0},
    };
    for (const Case& c : cases) {
        plat::JoystickPos pos = Centred();
        pos.x = c.x;
        pos.y = c.y;
        pos.buttons = c.buttons;
        plat::headless::SetJoystickPos(0, pos);
        AnalogInput analog;
        EXPECT_EQ(ReadInput(n, &analog), c.bits) << c.x << "," << c.y << " " << c.buttons;
        EXPECT_EQ(analog.bits, c.bits);
        // The analog value is the signed distance from the centre and has no dead zone: at x =
        // 32767 - 8191 no direction bit is set, yet analog.x is -8191.
        EXPECT_EQ(analog.x, static_cast<int32_t>(c.x) - 32767);
        EXPECT_EQ(analog.y, static_cast<int32_t>(c.y) - 32767);
        EXPECT_EQ(analog.xRange, 32767);
        EXPECT_EQ(analog.rRange, 32767);
    }
}

TEST_F(InputTest, WithoutAJoystickTheKeysGiveTheAnalogDirections) {
    int32_t n = Fresh();
    SetKey(n, 6, plat::vk::Left);
    SetKey(n, 9, plat::vk::Right);
    SetKey(n, 0, plat::vk::Up);
    struct Case {
        bool left, right, up;
        int32_t x, y;
    };
    // Each axis is the sum of its two directions, with left and up counting as -1, so left and
    // right held together cancel to 0. The z and r axes have no keys and keep a range of 0.
    for (Case c : {Case{false, false, false, 0, 0}, Case{true, false, false, -1, 0},
                   Case{false, true, true, 1, -1}, Case{true, true, false, 0, 0}}) {
        plat::SetKeyHeld(plat::vk::Left, c.left);
        plat::SetKeyHeld(plat::vk::Right, c.right);
        plat::SetKeyHeld(plat::vk::Up, c.up);
        AnalogInput analog;
        ReadInput(n, &analog);
        EXPECT_EQ(analog.x, c.x);
        EXPECT_EQ(analog.y, c.y);
        EXPECT_EQ(analog.xRange, 1);
        EXPECT_EQ(analog.yRange, 1);
        EXPECT_EQ(analog.zRange, 0);
        EXPECT_EQ(analog.rRange, 0);
    }
}

TEST_F(InputTest, AMissingJoystickIsAskedAgainEvery3000Ms) {
    int32_t n = Fresh();
    // Joystick 2 is headless slot 1, still unplugged, so the first read fails and starts the wait.
    SetJoystick(n, 2);
    int reads = plat::headless::JoystickReads();
    ReadInput(n, nullptr);
    EXPECT_EQ(plat::headless::JoystickReads(), reads + 1);
    // Plugged in meanwhile, with other ranges: not seen until the wait is over.
    plat::JoystickCaps small;
    small.xMax = small.yMax = 1000;
    plat::JoystickPos pos;
    pos.x = 0;
    pos.y = 500;
    plat::headless::PlugJoystick(1, small, pos);
    plat::headless::AdvanceTime(2999);
    EXPECT_EQ(ReadInput(n, nullptr), 0u);
    // The read count is what proves the wait: at 2999 ms ReadInput must not even ask the device.
    EXPECT_EQ(plat::headless::JoystickReads(), reads + 1);
    plat::headless::AdvanceTime(1);
    // Its own ranges are read as it appears: 0 is far left of the centre 500.
    AnalogInput analog;
    // y rests at 500, the centre of 0 to 1000, so only the left bit is set.
    EXPECT_EQ(ReadInput(n, &analog), 0x4u);
    EXPECT_EQ(analog.xRange, 500);
    EXPECT_EQ(analog.x, -500);
    EXPECT_EQ(plat::headless::JoystickReads(), reads + 2);
    // Unplugged: keyboard only, and the next try after 3000 ms.
    plat::headless::UnplugJoystick(1);
    EXPECT_EQ(ReadInput(n, nullptr), 0u);
    EXPECT_EQ(ReadInput(n, nullptr), 0u);
    // Two calls but one more device read: the first finds the joystick gone and starts a new wait,
    // and the clock does not move before the second.
    EXPECT_EQ(plat::headless::JoystickReads(), reads + 3);
}

// Last: it fills the table.
TEST_F(InputTest, AFullTableIsToldApartFromObjectZero) {
    while (g_inputObjectsUsed < kMaxInputObjects) ASSERT_NE(CreateInputObject(), kNoInputObject);
    // Failure needs a value of its own because 0 is a valid object.
    EXPECT_EQ(CreateInputObject(), kNoInputObject);
    Orlix::GInputObject extra;
    EXPECT_EQ(extra.number, kNoInputObject);
    // g_input and extra. An instance is counted even when the table had no entry for it.
    EXPECT_EQ(g_inputObjectCount, 2);
    EXPECT_FALSE(SetKey(extra.number, 0, 'A'));
    EXPECT_FALSE(SetJoystick(extra.number, 1));
    plat::SetKeyHeld(plat::vk::Escape, true);
    // Escape is reported without any binding, but still needs a real object: the failed number
    // reads 0 while object 0 reads 0x8000.
    EXPECT_EQ(ReadInput(extra.number, nullptr), 0u);
    EXPECT_EQ(ReadInput(0, nullptr), 0x8000u);
}

}  // namespace
