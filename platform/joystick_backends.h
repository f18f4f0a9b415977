#pragma once
// The two implementations behind platform/joystick.h; only the system layer includes this.
#include "platform/joystick.h"

namespace plat::sdl_joystick {
int JoystickCount();
bool JoystickGetCaps(int index, JoystickCaps* caps);
bool JoystickGetPos(int index, JoystickPos* pos);
void JoystickRelease();
}  // namespace plat::sdl_joystick

namespace plat::headless_joystick {
int JoystickCount();
bool JoystickGetCaps(int index, JoystickCaps* caps);
bool JoystickGetPos(int index, JoystickPos* pos);
void JoystickRelease();
}  // namespace plat::headless_joystick
