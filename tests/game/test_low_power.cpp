#include <gtest/gtest.h>

#include <cstdlib>

#include "game/services/low_power.h"
#include "platform/backend.h"
#include "platform/system.h"

namespace {

TEST(LowPower, KeepsTheSessionAwakeAndPutsBackWhatItFound) {
    plat::SelectBackend(plat::BackendKind::Headless);
    plat::InhibitScreenSaver(false);
    {
        VumiLowPowerControl guard;
        EXPECT_FALSE(guard.wasInhibited);
        EXPECT_TRUE(plat::ScreenSaverInhibited());
    }
    EXPECT_FALSE(plat::ScreenSaverInhibited());

    // Found already kept awake (by someone else): left that way.
    plat::InhibitScreenSaver(true);
    {
        VumiLowPowerControl guard;
        EXPECT_TRUE(guard.wasInhibited);
    }
    EXPECT_TRUE(plat::ScreenSaverInhibited());
    plat::InhibitScreenSaver(false);
}

TEST(LowPower, RestoreActsOnceAndTheDestructorAfterItChangesNothing) {
    plat::SelectBackend(plat::BackendKind::Headless);
    plat::InhibitScreenSaver(false);
    VumiLowPowerControl guard;
    guard.Restore();  // as a fatal exit does
    EXPECT_FALSE(plat::ScreenSaverInhibited());
    plat::InhibitScreenSaver(true);  // someone else's change after the restore
    guard.Restore();
    EXPECT_TRUE(plat::ScreenSaverInhibited());
    plat::InhibitScreenSaver(false);
}

// The fatal start-up exits end the process with exit(), skipping the window's shutdown.
TEST(LowPowerDeathTest, ExitRestoresTheLiveGuard) {
    // A fresh process, so that the probe below is the first exit handler and runs last.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    plat::SelectBackend(plat::BackendKind::Headless);
    EXPECT_EXIT(
        {
            plat::InhibitScreenSaver(false);
            std::atexit([] { std::_Exit(plat::ScreenSaverInhibited() ? 3 : 4); });
            static VumiLowPowerControl* guard = new VumiLowPowerControl;  // never destroyed
            (void)guard;
            std::exit(1);
        },
        ::testing::ExitedWithCode(4), "");
}

}  // namespace
