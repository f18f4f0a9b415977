#pragma once
// Input objects: the keyboard and one joystick turned into a bit set. Bits 0x1 up, 0x2 down,
// 0x4 left, 0x8 right, 0x10 to 0x2000 buttons 1 to 10, 0x8000 Escape.
#include <cstdint>

struct KeyBinding {
    uint32_t mask = 0;  // 0 ends the list
    uint32_t virtualKey = 0;
};

constexpr int32_t kMaxInputObjects = 8;
constexpr int32_t kMaxKeyBindings = 42;
// What CreateInputObject gives when the table is full (object 0 is a real object).
constexpr int32_t kNoInputObject = -1;

struct InputObject {
    uint16_t joystick = 0;  // 1 to 8, 0 = none
    uint16_t reserved = 0;
    uint32_t retryTime = 0;  // clock value before which the joystick is not read; 0 = none
    KeyBinding bindings[kMaxKeyBindings] = {};
};

struct JoystickRange {
    uint32_t xCentre = 0, xHalf = 0;
    uint32_t yCentre = 0, yHalf = 0;
    uint32_t zCentre = 0, zHalf = 0;
    uint32_t rCentre = 0, rHalf = 0;
    uint32_t serial = 0;  // of the device the range was read from
    bool valid = false;
};

struct AnalogInput {
    uint32_t bits = 0;
    int32_t x = 0, y = 0, z = 0, r = 0;
    int32_t xRange = 0, yRange = 0, zRange = 0, rRange = 0;
};

int32_t CreateInputObject();  // kNoInputObject when all 8 are in use
int32_t FindKeyBinding(int32_t object, uint32_t mask, int32_t n);
bool SetKey(int32_t object, int32_t binding, uint32_t virtualKey);
uint32_t GetKey(int32_t object, int32_t binding);
bool SetJoystick(int32_t object, uint16_t joystick);
uint16_t GetJoystick(int32_t object);
uint32_t ReadInput(int32_t object, AnalogInput* analog);
void ReleaseJoystickLibrary();

namespace Orlix {

class GInputObject {
public:
    GInputObject();
    ~GInputObject();
    GInputObject(const GInputObject&) = delete;
    GInputObject& operator=(const GInputObject&) = delete;

    int32_t number;
};

}  // namespace Orlix

// The game's input object (number 3, the first after the ready-made ones).
extern Orlix::GInputObject g_input;
