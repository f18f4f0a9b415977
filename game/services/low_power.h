#pragma once
// Keeps the screen saver and display power saving from cutting in while the game runs. Only this
// session is affected: the desktop's stored settings are never changed.
#include <cstdint>

class VumiLowPowerControl {
public:
    // Notes whether the session was already kept awake, then keeps it awake.
    VumiLowPowerControl();
    ~VumiLowPowerControl();
    VumiLowPowerControl(const VumiLowPowerControl&) = delete;
    VumiLowPowerControl& operator=(const VumiLowPowerControl&) = delete;

    // Puts back what was found; only the first call acts. The process's exit also calls it for
    // the live guard, so the fatal start-up exits (which skip the window's shutdown) restore too.
    void Restore();

    bool wasInhibited = false;  // as found at construction
    bool restored = false;
};
