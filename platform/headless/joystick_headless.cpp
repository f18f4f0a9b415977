/*
 * Keeps a fixed table of sticks, written by the plug calls and read through the backend's joystick
 * table. Every number in the table may be asked about, but a query succeeds only while a stick is
 * connected there. Serials are given out here, and the one in a caller's position is ignored.
 */
#include "platform/headless/joystick_headless.h"

#include "platform/headless/headless_backend.h"

namespace plat::headless {

namespace {
struct Stick {
    bool connected = false;
    JoystickCaps caps;
    JoystickPos pos;
};
Stick g_sticks[kMaxJoysticks];
uint32_t g_serial = 0;
int g_reads = 0;
bool Valid(int index) {
    return index >= 0 && index < kMaxJoysticks;
}
int JoystickCount() {
    return kMaxJoysticks;
}
bool JoystickGetCaps(int index, JoystickCaps* caps) {
    if (!Valid(index) || !g_sticks[index].connected) return false;
    *caps = g_sticks[index].caps;
    return true;
}
bool JoystickGetPos(int index, JoystickPos* pos) {
    ++g_reads;
    if (!Valid(index) || !g_sticks[index].connected) return false;
    *pos = g_sticks[index].pos;
    return true;
}
void JoystickRelease() {}
}  // namespace

const JoystickOps kJoystick = {JoystickCount, JoystickGetCaps, JoystickGetPos, JoystickRelease};

void PlugJoystick(int index, const JoystickCaps& caps, const JoystickPos& pos) {
    if (!Valid(index)) return;
    Stick& s = g_sticks[index];
    // Only a stick that is not connected takes a new serial: plugging number 0 in twice keeps 1,
    // while unplugging it in between gives 2.
    if (!s.connected) s.pos.serial = ++g_serial;
    uint32_t serial = s.pos.serial;
    s.connected = true;
    s.caps = caps;
    s.pos = pos;
    s.pos.serial = serial;
}
void SetJoystickPos(int index, const JoystickPos& pos) {
    if (!Valid(index)) return;
    uint32_t serial = g_sticks[index].pos.serial;
    g_sticks[index].pos = pos;
    // The assignment above brought the caller's serial along, so the saved one is put back.
    g_sticks[index].pos.serial = serial;
}
void UnplugJoystick(int index) {
    if (Valid(index)) g_sticks[index].connected = false;
}
int JoystickReads() {
    return g_reads;
}

}  // namespace plat::headless
