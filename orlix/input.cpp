/*
 * Turns keys and joysticks into one word of button bits per input object. Objects are slots in a
 * fixed table, each with a joystick number and a list of key bindings that ends at the first zero
 * mask. SetKey and GetKey edit and read those lists through FindKeyBinding, and ReadInput polls
 * them, adds the joystick and optionally reports analog values. Joystick ranges are shared by all
 * objects, while the wait after a failed read belongs to the single object.
 */
#include "orlix/input.h"

#include <initializer_list>

#include "orlix/input_internal.h"
#include "platform/clock.h"
#include "platform/joystick.h"
#include "platform/keys.h"

namespace {

// -1 means the joysticks haven't been counted yet; the first ReadInput on a valid object does
// that.
constinit int32_t g_joystickCount = -1;
constinit JoystickRange g_joystickRanges[8] = {};

constexpr uint32_t kKeyK = 'K', kKeyJ = 'J', kKeyH = 'H', kKeyL = 'L', kKeyZ = 'Z', kKeyX = 'X', kKeyQ = 'Q';
constexpr uint32_t kUp = plat::vk::Up, kDown = plat::vk::Down, kLeft = plat::vk::Left,
                   kRight = plat::vk::Right;
constexpr uint32_t kPad0 = plat::vk::Numpad0, kPad2 = kPad0 + 2, kPad4 = kPad0 + 4, kPad5 = kPad0 + 5,
                   kPad6 = kPad0 + 6, kPad8 = kPad0 + 8;
constexpr uint32_t kSpace = plat::vk::Space, kReturn = plat::vk::Return, kShift = plat::vk::Shift,
                   kF2 = plat::vk::F2;

// The direction keys that objects 0 and 1 share, in list order.
constexpr KeyBinding kDirections[] = {
    {0x1, kKeyK}, {0x1, kUp},   {0x1, kPad8}, {0x2, kKeyJ}, {0x2, kDown},  {0x2, kPad2},
    {0x4, kKeyH}, {0x4, kLeft}, {0x4, kPad4}, {0x8, kKeyL}, {0x8, kRight}, {0x8, kPad6},
};

// Evaluated at compile time for the constinit table, so a list too long for the bindings array
// fails to build instead of writing past it.
constexpr InputObject MakeObject(uint16_t joystick, std::initializer_list<KeyBinding> bindings,
                                 bool directions = false) {
    InputObject object;
    object.joystick = joystick;
    int i = 0;
    if (directions) {
        for (const KeyBinding& b : kDirections) object.bindings[i++] = b;
    }
    for (const KeyBinding& b : bindings) object.bindings[i++] = b;
    return object;
}

bool InUse(int32_t object) {
    return object >= 0 && object < g_inputObjectsUsed;
}

void ReadRange(int index) {
    plat::JoystickCaps caps;
    JoystickRange& range = g_joystickRanges[index];
    // Cleared first, so a failed query leaves valid false. This also wipes serial, which is why
    // ReadInput stores it after the call.
    range = {};
    if (!plat::JoystickGetCaps(index, &caps)) return;
    // Centre is min plus half the span, as min + max could overflow. A range of 0 to 65535 gives
    // 32767 for both centre and half.
    auto axis = [](uint32_t min, uint32_t max, uint32_t* centre, uint32_t* half) {
        *half = (max - min) / 2;
        *centre = min + (max - min) / 2;
    };
    axis(caps.xMin, caps.xMax, &range.xCentre, &range.xHalf);
    axis(caps.yMin, caps.yMax, &range.yCentre, &range.yHalf);
    axis(caps.zMin, caps.zMax, &range.zCentre, &range.zHalf);
    axis(caps.rMin, caps.rMax, &range.rCentre, &range.rHalf);
    range.valid = true;
}

}  // namespace

// Constant data, so objects made by other start-up code find the table ready.
// clang-format off
constinit InputObject g_inputObjects[kMaxInputObjects] = {
    MakeObject(1, {{0x10, kKeyZ}, {0x10, kSpace}, {0x20, kKeyX}, {0x20, kReturn}, {0x40, kShift}, {0x80, kKeyQ},
                   {0x1000, kF2}}, true),
    MakeObject(1, {{0x10, kPad0}, {0x10, kSpace}, {0x20, kPad5}, {0x20, kReturn}, {0x40, kShift}, {0x80, kKeyQ}},
               true),
    MakeObject(2, {{0x1, 'E'}, {0x2, 'C'}, {0x4, 'S'}, {0x8, 'F'}, {0x10, kKeyZ}, {0x20, kKeyX}, {0x20, 'D'},
                   {0x40, kShift}, {0x80, kKeyQ}}),
};
// clang-format on
constinit int32_t g_inputObjectsUsed = 3;
// Counts live GInputObject instances, not table slots, and decides when the joystick library is
// released.
constinit int32_t g_inputObjectCount = 0;

// Hands out the next slot, or kNoInputObject when the table is full. Destroying a GInputObject
// doesn't give its slot back.
int32_t CreateInputObject() {
    if (g_inputObjectsUsed >= kMaxInputObjects) return kNoInputObject;
    g_inputObjects[g_inputObjectsUsed] = InputObject{};
    return g_inputObjectsUsed++;
}

// Finds the n-th binding of mask, counting from 0. With fewer matches it returns the end of the
// list, where a new one can be added, or kMaxKeyBindings if the list is full. The object number
// isn't checked here, so callers do that first.
int32_t FindKeyBinding(int32_t object, uint32_t mask, int32_t n) {
    const KeyBinding* list = g_inputObjects[object].bindings;
    for (int32_t i = 0; i < kMaxKeyBindings; ++i) {
        if (list[i].mask == 0) return i;
        if (list[i].mask == mask && n-- == 0) return i;
    }
    return kMaxKeyBindings;
}

bool SetKey(int32_t object, int32_t binding, uint32_t virtualKey) {
    if (!InUse(object) || binding < 0 || binding >= kMaxKeyBindings) return false;
    // Three binding numbers belong to each button bit: 13 means 13 / 3 = 4, mask 0x10, and 13 % 3
    // = 1, its second key.
    uint32_t mask = 1u << (binding / 3);
    int32_t pos = FindKeyBinding(object, mask, binding % 3);
    if (pos >= kMaxKeyBindings) return true;
    KeyBinding* list = g_inputObjects[object].bindings;
    if (list[pos].mask == 0) {
        list[pos] = {mask, virtualKey & 0xFFFF};
        // Keeps the zero mask that ends the list right behind the new entry.
        if (pos + 1 < kMaxKeyBindings) list[pos + 1] = {};
    } else if (virtualKey != 0) {
        list[pos].virtualKey = virtualKey & 0xFFFF;
    } else {
        // Key 0 removes the binding. The later ones move down, since a hole with a zero mask would
        // hide everything after it.
        for (int32_t i = pos; i + 1 < kMaxKeyBindings; ++i) list[i] = list[i + 1];
        list[kMaxKeyBindings - 1] = {};
    }
    return true;
}

uint32_t GetKey(int32_t object, int32_t binding) {
    if (!InUse(object) || binding < 0 || binding >= kMaxKeyBindings) return 0;
    int32_t pos = FindKeyBinding(object, 1u << (binding / 3), binding % 3);
    if (pos >= kMaxKeyBindings) return 0;
    const KeyBinding& b = g_inputObjects[object].bindings[pos];
    // At the end of the list there is no such binding, and the result is 0.
    return b.mask ? b.virtualKey : 0;
}

bool SetJoystick(int32_t object, uint16_t joystick) {
    if (!InUse(object)) return false;
    g_inputObjects[object].joystick = joystick;
    return true;
}

uint16_t GetJoystick(int32_t object) {
    return InUse(object) ? g_inputObjects[object].joystick : 0;
}

uint32_t ReadInput(int32_t object, AnalogInput* analog) {
    if (analog) *analog = {};
    if (!InUse(object)) return 0;
    if (g_joystickCount < 0) {
        int count = plat::JoystickCount();
        g_joystickCount = count < 8 ? count : 8;
        for (int i = 0; i < g_joystickCount; ++i) ReadRange(i);
    }
    InputObject& o = g_inputObjects[object];
    uint32_t bits = 0;
    for (const KeyBinding& b : o.bindings) {
        if (b.mask == 0) break;
        // The high bit of the result means the key is down now.
        if (plat::GetAsyncKeyState(static_cast<int>(b.virtualKey)) & 0x8000) bits |= b.mask;
    }
    // Escape sets 0x8000 whatever the object's bindings are.
    if (plat::GetAsyncKeyState(plat::vk::Escape) & 0x8000) bits |= 0x8000;

    uint32_t now = plat::TimeGetTime();
    int number = o.joystick;
    if (o.retryTime != 0) {
        if (plat::TimeBefore(now, o.retryTime)) {
            // Number 0 makes the read below fail without touching the device, so the keyboard path
            // runs and the wait time stays as set.
            number = 0;
        } else {
            o.retryTime = 0;
        }
    }
    plat::JoystickPos pos;
    bool read = number >= 1 && number <= g_joystickCount && plat::JoystickGetPos(number - 1, &pos);
    if (read) {
        // A joystick plugged in after the first read, or replaced, brings its own ranges.
        JoystickRange& range = g_joystickRanges[number - 1];
        // The serial differs when another device has taken the same number, whose old centre and
        // dead zone would no longer fit.
        if (!range.valid || range.serial != pos.serial) {
            ReadRange(number - 1);
            range.serial = pos.serial;
        }
        read = range.valid;
    }
    if (read) {
        const JoystickRange& range = g_joystickRanges[number - 1];
        auto direction = [](uint32_t v, uint32_t centre, uint32_t half, uint32_t low,
                            uint32_t high) -> uint32_t {
            // The dead zone is a quarter of the half range on both sides. With centre and half at
            // 32767, dead is 8191, so values below 24576 count as low and values above 40958 as
            // high. Signed 64-bit values let c - dead go below zero.
            int64_t value = v, c = centre, dead = half / 4;
            if (value < c - dead) return low;
            if (value > c + dead) return high;
            return 0;
        };
        bits |= direction(pos.x, range.xCentre, range.xHalf, 0x4, 0x8);
        bits |= direction(pos.y, range.yCentre, range.yHalf, 0x1, 0x2);
        // Ten buttons land on 0x10 to 0x2000, the first on the same bit as the keys bound to 0x10,
        // and clear of the Escape bit.
        bits |= (pos.buttons & 0x3FF) << 4;
        if (analog) {
            // The unsigned difference wraps for positions below the centre, and the cast turns it
            // into a negative offset.
            analog->x = static_cast<int32_t>(pos.x - range.xCentre);
            analog->y = static_cast<int32_t>(pos.y - range.yCentre);
            analog->z = static_cast<int32_t>(pos.z - range.zCentre);
            analog->r = static_cast<int32_t>(pos.r - range.rCentre);
            analog->xRange = static_cast<int32_t>(range.xHalf);
            analog->yRange = static_cast<int32_t>(range.yHalf);
            analog->zRange = static_cast<int32_t>(range.zHalf);
            analog->rRange = static_cast<int32_t>(range.rHalf);
        }
    } else {
        if (analog) {
            auto axis = [](uint32_t b, uint32_t minus, uint32_t plus) {
                bool m = (b & minus) != 0, p = (b & plus) != 0;
                // Opposite keys held together cancel out to 0.
                return m == p ? 0 : (m ? -1 : 1);
            };
            analog->x = axis(bits, 0x4, 0x8);
            analog->y = axis(bits, 0x1, 0x2);
            // With a range of 1, a caller that divides x by xRange gets full deflection from a
            // key.
            analog->xRange = analog->yRange = 1;
        }
        // A missing or failing joystick is asked again only every 3000 ms.
        if (o.retryTime == 0) {
            o.retryTime = now + 3000;
            // 0 stands for no wait, so a sum that wraps to exactly 0 is stored as 1.
            if (o.retryTime == 0) o.retryTime = 1;
        }
    }
    if (analog) analog->bits = bits;
    return bits;
}

void ReleaseJoystickLibrary() {
    plat::JoystickRelease();
}

namespace Orlix {

GInputObject::GInputObject() : number(CreateInputObject()) {
    ++g_inputObjectCount;
}

GInputObject::~GInputObject() {
    // The last object to go releases the joystick library; g_input below counts as one of them.
    if (--g_inputObjectCount == 0) ReleaseJoystickLibrary();
}

}  // namespace Orlix

Orlix::GInputObject g_input;
