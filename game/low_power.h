#pragma once
// Keeps the screen saver and display power saving from cutting in while the game runs.
#include <cstdint>

class VumiLowPowerControl {
public:
    VumiLowPowerControl();
    ~VumiLowPowerControl();
    VumiLowPowerControl(const VumiLowPowerControl&) = delete;
    VumiLowPowerControl& operator=(const VumiLowPowerControl&) = delete;

    // Writes back what was read; safe to call more than once (the fatal exits call it directly).
    void Restore();

    int32_t powerOffActive = 0;
    int32_t lowPowerActive = 0;
    int32_t screenSaveActive = 0;
    int32_t powerOffTimeout = 0;
    int32_t lowPowerTimeout = 0;
    int32_t screenSaveTimeout = 0;

private:
    bool powerOffRead = false;
    bool lowPowerRead = false;
    bool screenSaveRead = false;
    bool powerOffTimeoutRead = false;
    bool lowPowerTimeoutRead = false;
    bool screenSaveTimeoutRead = false;
};
