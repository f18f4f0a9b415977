/*
 * Checks time, joystick and key input on the headless back end, with no real waiting and no
 * devices. The clock, the held keys, the key script and g_keys outlive a single test, so each test
 * first sets the ones it relies on. In the script test, waiting moves the clock to the next
 * scripted event, dispatching hands the key message to KeyProc, and KeyProc logs it with the time
 * for a comparison at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/joystick.h"
#include "platform/keys.h"
#include "platform/window.h"

namespace {

// Time and key code of each key message, the code negated for a release.
std::vector<std::pair<uint32_t, int>> g_keys;

plat::LResult KeyProc(plat::Hwnd h, uint32_t m, plat::WParam w, plat::LParam l) {
    if (m == plat::msg::KeyDown) g_keys.push_back({plat::TimeGetTime(), static_cast<int>(w)});
    if (m == plat::msg::KeyUp) g_keys.push_back({plat::TimeGetTime(), -static_cast<int>(w)});
    return plat::DefWindowProc(h, m, w, l);
}

TEST(Clock, VirtualClockMovesOnlyWhenSleeping) {
    // 16 ms short of the 32-bit wrap: sleeping 40 uses 16 to reach 0 and leaves 24, which is 0x18.
    // TimeBefore still has to put t0 first, though it is the larger number.
    plat::headless::SetTime(0xFFFFFFF0u);
    uint32_t t0 = plat::TimeGetTime();
    EXPECT_EQ(plat::TimeGetTime(), t0);
    plat::Sleep(40);
    EXPECT_EQ(plat::TimeGetTime(), 0x18u);  // wrapped
    EXPECT_TRUE(plat::TimeBefore(t0, plat::TimeGetTime()));
    EXPECT_FALSE(plat::TimeBefore(plat::TimeGetTime(), t0));
    uint32_t seen = 0;
    plat::headless::SetSleepHook([&](uint32_t ms) { seen += ms; });
    plat::SleepEx(5, true);
    plat::Sleep(0);
    EXPECT_EQ(seen, 5u);
    // The hook refers to a local of this test, so it is removed before the test returns.
    plat::headless::SetSleepHook(nullptr);
}

TEST(Joystick, DPadSteersAsTheStickPushedAllTheWay) {
    struct Case {
        unsigned pad;
        uint32_t x, y;
    };
    // The stick rests a little off the middle: only an axis the d-pad holds is overridden.
    const Case cases[] = {
        {0, 30000, 34000},
        {plat::kPadLeft, 0, 34000},
        {plat::kPadRight, 65535, 34000},
        {plat::kPadUp, 30000, 0},
        {plat::kPadDown | plat::kPadRight, 65535, 65535},
        {plat::kPadLeft | plat::kPadRight, 30000, 34000},  // both ways at once: no way
        {plat::kPadUp | plat::kPadDown | plat::kPadLeft, 0, 34000},
    };
    for (const Case& c : cases) {
        plat::JoystickPos pos;
        pos.x = 30000;
        pos.y = 34000;
        pos.buttons = 5;
        // Opposite directions cancel and leave that axis to the stick: left with right keeps x at
        // 30000. A single direction sends its axis to the end of the range, 0 or 65535.
        plat::SteerWithPad(c.pad, &pos);
        EXPECT_EQ(pos.x, c.x) << c.pad;
        EXPECT_EQ(pos.y, c.y) << c.pad;
        EXPECT_EQ(pos.buttons, 5u) << "buttons are the buttons";
    }
}

TEST(Keys, HeldStateAndPressedBit) {
    plat::ReleaseAllKeys();
    EXPECT_EQ(plat::GetAsyncKeyState('Z'), 0);
    plat::SetKeyHeld('Z', true);
    // The top bit means held now, the lowest bit pressed since the last read. The cast is needed
    // because the result is signed and negative while a key is held.
    EXPECT_EQ(static_cast<uint16_t>(plat::GetAsyncKeyState('Z')), 0x8001);
    EXPECT_EQ(static_cast<uint16_t>(plat::GetAsyncKeyState('Z')), 0x8000);  // pressed bit read once
    plat::SetKeyHeld('Z', false);
    EXPECT_EQ(plat::GetAsyncKeyState('Z'), 0);
    // Codes outside the key table read as not held.
    EXPECT_EQ(plat::GetAsyncKeyState(-1), 0);
    EXPECT_EQ(plat::GetAsyncKeyState(plat::vk::Count), 0);
}

TEST(Keys, ScriptDrivesHeldKeysAndKeyMessages) {
    plat::headless::SetTime(0);
    plat::ReleaseAllKeys();
    plat::headless::ClearKeyScript();
    g_keys.clear();
    ASSERT_TRUE(plat::RegisterClass("KeyTest", KeyProc, 4));
    plat::Hwnd h = plat::CreateWindow("KeyTest", "", 0, 0, 0, 10, 10, nullptr);
    std::string error;
    // The script mixes a comment, a blank line, names in either case and a raw code: 0x25 is the
    // left arrow, released at 300.
    ASSERT_TRUE(
        plat::headless::LoadKeyScript("# comment\n100 Z down\n100 left down\n\n250 z up\n300 F1 down\n"
                                      "300 0x25 up\n",
                                      &error))
        << error;
    // Loading applies nothing by itself; the clock is still at 0 and the first event is due at
    // 100.
    EXPECT_EQ(plat::GetAsyncKeyState('Z'), 0);
    // Waiting with nothing else to do moves the clock to each scripted event in turn.
    for (int i = 0; i < 3; ++i) {
        // Five events fall on three times, 100, 250 and 300, so three waits are enough.
        plat::WaitMessage();
        plat::Msg m;
        while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
        if (i == 0) {
            EXPECT_LT(plat::GetAsyncKeyState('Z'), 0);
            EXPECT_LT(plat::GetAsyncKeyState(plat::vk::Left), 0);
        }
    }
    EXPECT_EQ(plat::GetAsyncKeyState('Z'), 0);
    EXPECT_LT(plat::GetAsyncKeyState(plat::vk::F1), 0);
    EXPECT_EQ(plat::GetAsyncKeyState(plat::vk::Left), 0);
    // Events due at the same time arrive in the order of the script.
    const std::vector<std::pair<uint32_t, int>> expected = {
        {100, 'Z'}, {100, plat::vk::Left}, {250, -'Z'}, {300, plat::vk::F1}, {300, -plat::vk::Left}};
    EXPECT_EQ(g_keys, expected);
    plat::DestroyWindow(h);
    plat::UnregisterClass("KeyTest");

    for (const char* bad : {"x Z down", "10 Z sideways", "10 NoSuchKey down", "10 F13 down", "10"}) {
        EXPECT_FALSE(plat::headless::LoadKeyScript(bad, &error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
    uint32_t at;
    // The good script was used up above, so any event found here would come from a refused one.
    EXPECT_FALSE(plat::headless::NextScriptTime(&at));  // a bad script adds nothing
    plat::ReleaseAllKeys();
}

}  // namespace
