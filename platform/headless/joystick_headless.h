#pragma once
// Control of the headless joysticks: none is connected until a test plugs one in.
#include "platform/joystick.h"

namespace plat::headless {

// Connects (or updates) joystick index with these ranges and this position; a new connection
// gets a new serial.
void PlugJoystick(int index, const JoystickCaps& caps, const JoystickPos& pos);
void SetJoystickPos(int index, const JoystickPos& pos);
void UnplugJoystick(int index);
// Reads of positions so far (every JoystickGetPos call, connected or not).
int JoystickReads();

}  // namespace plat::headless
