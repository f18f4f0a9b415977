// The pad's link to the device: kept apart so that replays and tests need no input object.
#include "game/services/control.h"
#include "orlix/input.h"

uint16_t VumiControl::Update() {
    previous = current;
    current = SwapHorizontal(ReadInput(g_input.number, nullptr));
    UpdateTriggers();
    return current;
}
