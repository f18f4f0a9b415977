#pragma once
// The in-game configuration menu. Placeholder until the menu itself is built: it shows a line
// on the console and closes on a button press.
#include <cstdint>

#include "game/object.h"

class VumiConfigMenu : public VumiObject {
public:
    explicit VumiConfigMenu(VumiManagement* context) : VumiObject(context) {}

    // Cursor and counters back to the start of a visit.
    void Reset();
    // -1 while open, 1 on the frame it closes.
    int32_t Run(Orlix::ORLIX* surface) override;
};
