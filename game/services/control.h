#pragma once
// The seven-button pad: held, previous and trigger bits with auto-repeat.
#include <cstdint>

class VumiControl {
public:
    static constexpr uint16_t kUp = 0x01;
    static constexpr uint16_t kDown = 0x02;
    static constexpr uint16_t kRight = 0x04;
    static constexpr uint16_t kLeft = 0x08;
    static constexpr uint16_t kButtonA = 0x10;  // Z
    static constexpr uint16_t kButtonB = 0x20;  // X
    static constexpr uint16_t kButtonC = 0x40;  // C
    static constexpr uint16_t kAnyButton = kButtonA | kButtonB | kButtonC;
    static constexpr int kButtons = 7;

    VumiControl();

    // Reads g_input (left and right swapped into pad order) and returns the held bits.
    uint16_t Update();
    // The same with a given bit set in place of the device (replays).
    void SetButtons(uint16_t bits);
    void UpdateTriggers();

    uint16_t trigger = 0;
    uint16_t current = 0;
    uint16_t previous = 0;
    int8_t repeat[kButtons];  // up, down, right, left, A, B, C

    // The device's raw bits in pad order: raw 0x04 (left) and 0x08 (right) trade places.
    static uint16_t SwapHorizontal(uint32_t raw);
};
