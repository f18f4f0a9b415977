#include "platform/joystick.h"

#include "platform/backend_ops.h"

namespace plat {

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
