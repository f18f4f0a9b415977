// Placeholder body of the configuration menu: each visit prints its line and waits for a new
// press of A or C.
#include "game/config_menu.h"
#include "game/console.h"
#include "game/control.h"

namespace {

constexpr uint16_t kCloseButtons = VumiControl::kButtonA | VumiControl::kButtonC;

// True on a new press after the first frame of the visit (the press that opened it is still held).
bool ClosePressed(VumiControl* control, int32_t frame) {
    control->Update();
    return frame > 0 && (control->trigger & kCloseButtons) != 0;
}

}  // namespace

void VumiConfigMenu::Reset() {
    frame = 0;
}

int32_t VumiConfigMenu::Run(Orlix::ORLIX*) {
    if (frame == 0) g_console.AddLine("MSLConfiguration: not available.", 0);
    const bool close = ClosePressed(control, frame);
    ++frame;
    return close ? 1 : -1;
}
