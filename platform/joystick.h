#pragma once
// Joysticks by number from 0. Positions and ranges are unsigned, 0 to 65535 on every axis.
#include <cstdint>

namespace plat {

constexpr int kMaxJoysticks = 8;

struct JoystickCaps {
    uint32_t xMin = 0, xMax = 0;
    uint32_t yMin = 0, yMax = 0;
    uint32_t zMin = 0, zMax = 0;
    uint32_t rMin = 0, rMax = 0;
    uint32_t buttons = 0;
};

struct JoystickPos {
    uint32_t x = 0, y = 0, z = 0, r = 0;
    uint32_t buttons = 0;  // bit n: button n + 1
    uint32_t serial = 0;   // changes each time a device appears at this number
};

// A d-pad held steers as the stick pushed all the way does (bits as in kPad*); the stick counts
// where the d-pad is not held on that axis.
constexpr unsigned kPadUp = 1, kPadDown = 2, kPadLeft = 4, kPadRight = 8;
void SteerWithPad(unsigned pad, JoystickPos* pos);

// How many joystick numbers there are to ask about (connected or not).
int JoystickCount();
// False when nothing is connected at that number.
bool JoystickGetCaps(int index, JoystickCaps* caps);
bool JoystickGetPos(int index, JoystickPos* pos);
// Lets go of every opened device; the next query opens them again.
void JoystickRelease();

}  // namespace plat
