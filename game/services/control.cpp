/*
 * Turns successive masks of held buttons into trigger bits; UpdateTriggers must run exactly once
 * after each shift of current into previous, or presses are missed and repeats mistimed.
 */
#include "game/services/control.h"

VumiControl::VumiControl() {
    for (int8_t& c : repeat) c = 20;
}

uint16_t VumiControl::SwapHorizontal(uint32_t raw) {
    uint16_t bits = static_cast<uint16_t>(raw & (kUp | kDown | kButtonA | kButtonB | kButtonC));
    if (raw & 0x04) bits |= kLeft;
    if (raw & 0x08) bits |= kRight;
    return bits;
}

void VumiControl::SetButtons(uint16_t bits) {
    previous = current;
    current = bits;
    UpdateTriggers();
}

void VumiControl::UpdateTriggers() {
    trigger = 0;
    for (int i = 0; i < kButtons; ++i) {
        const uint16_t bit = static_cast<uint16_t>(1u << i);
        int8_t& c = repeat[i];
        if (!(current & bit)) {
            c = 30;
        } else if (!(previous & bit)) {
            trigger |= bit;
        } else if (c <= 0) {
            // After a press from 30, the next 30 held calls count down and the 31st fires, as does
            // each later one.
            trigger |= bit;
        } else {
            --c;
        }
    }
}
