#pragma once
// The system log. Placeholder until the log itself is built: it shows a line on the console
// and closes on a button press.
#include <cstdint>

#include "game/object.h"

class VumiSystemLog : public VumiObject {
public:
    explicit VumiSystemLog(VumiManagement* context) : VumiObject(context) {}

    // Back to the first page.
    void Reset();
    // 0 while open, 1 on the frame it closes.
    int32_t Run(Orlix::ORLIX* surface) override;
};
