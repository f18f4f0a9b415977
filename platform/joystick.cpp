/*
 * Passes joystick queries to the current back end, turning away a null result pointer first, and
 * lets a d-pad override a stick's position one axis at a time.
 */
#include "platform/joystick.h"

#include "platform/backend_ops.h"

namespace plat {

void SteerWithPad(unsigned pad, JoystickPos* pos) {
    // Opposite directions together cancel, as a stick cannot be pushed both ways.
    const bool left = (pad & kPadLeft) != 0, right = (pad & kPadRight) != 0;
    const bool up = (pad & kPadUp) != 0, down = (pad & kPadDown) != 0;
    // Left alone gives 0; with both or neither held, the stick's own x stays.
    if (left != right) pos->x = left ? 0 : 65535;
    if (up != down) pos->y = up ? 0 : 65535;
}

int JoystickCount() {
    return Joysticks().count();
}
bool JoystickGetCaps(int index, JoystickCaps* caps) {
    return caps && Joysticks().getCaps(index, caps);
}
bool JoystickGetPos(int index, JoystickPos* pos) {
    return pos && Joysticks().getPos(index, pos);
}
void JoystickRelease() {
    Joysticks().release();
}

}  // namespace plat
