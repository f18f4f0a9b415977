#include "platform/joystick.h"

#include "platform/backend.h"
#include "platform/joystick_backends.h"

namespace plat {

int JoystickCount() {
    return IsHeadless() ? headless_joystick::JoystickCount() : sdl_joystick::JoystickCount();
}
bool JoystickGetCaps(int index, JoystickCaps* caps) {
    return IsHeadless() ? headless_joystick::JoystickGetCaps(index, caps)
                        : sdl_joystick::JoystickGetCaps(index, caps);
}
bool JoystickGetPos(int index, JoystickPos* pos) {
    return IsHeadless() ? headless_joystick::JoystickGetPos(index, pos)
                        : sdl_joystick::JoystickGetPos(index, pos);
}
void JoystickRelease() {
    IsHeadless() ? headless_joystick::JoystickRelease() : sdl_joystick::JoystickRelease();
}

}  // namespace plat
