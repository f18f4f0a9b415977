/*
 * Inhibits the screen saver while a guard object lives, and puts the earlier state back at
 * destruction or process exit, whichever comes first.
 */
#include "game/services/low_power.h"

#include <cstdlib>

#include "platform/system.h"

namespace {

VumiLowPowerControl* g_liveGuard = nullptr;
bool g_exitHookRegistered = false;

void RestoreAtExit() {
    if (g_liveGuard != nullptr) g_liveGuard->Restore();
}

}  // namespace

VumiLowPowerControl::VumiLowPowerControl() {
    wasInhibited = plat::ScreenSaverInhibited();
    plat::InhibitScreenSaver(true);
    g_liveGuard = this;
    if (!g_exitHookRegistered) g_exitHookRegistered = std::atexit(RestoreAtExit) == 0;
}

VumiLowPowerControl::~VumiLowPowerControl() {
    Restore();
    // Clearing the pointer keeps the exit hook from calling a guard that is already destroyed.
    if (g_liveGuard == this) g_liveGuard = nullptr;
}

void VumiLowPowerControl::Restore() {
    if (restored) return;
    restored = true;
    plat::InhibitScreenSaver(wasInhibited);
}
