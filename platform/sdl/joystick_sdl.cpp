#include <SDL.h>

#include "platform/sdl/sdl_backend.h"

namespace plat::sdl {

namespace {

SDL_Joystick* g_open[kMaxJoysticks] = {};
uint32_t g_serials[kMaxJoysticks] = {};
uint32_t g_nextSerial = 0;
bool g_up = false;

bool EnsureJoysticks() {
    if (!g_up) g_up = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    return g_up;
}

// The device at this number, opened on first use and again after it was unplugged.
SDL_Joystick* Device(int index) {
    if (index < 0 || index >= kMaxJoysticks || !EnsureJoysticks()) return nullptr;
    SDL_JoystickUpdate();  // also notices devices that came or went
    SDL_Joystick*& j = g_open[index];
    if (j && !SDL_JoystickGetAttached(j)) {
        SDL_JoystickClose(j);
        j = nullptr;
    }
    if (!j && index < SDL_NumJoysticks()) {
        j = SDL_JoystickOpen(index);
        if (j) g_serials[index] = ++g_nextSerial;
    }
    return j;
}

uint32_t Axis(SDL_Joystick* j, int axis) {
    if (axis >= SDL_JoystickNumAxes(j)) return 32768;  // a missing axis rests in the middle
    return static_cast<uint32_t>(SDL_JoystickGetAxis(j, axis) + 32768);
}

int JoystickCount() {
    return kMaxJoysticks;
}

bool JoystickGetCaps(int index, JoystickCaps* caps) {
    SDL_Joystick* j = Device(index);
    if (!j) return false;
    *caps = {};
    caps->xMax = caps->yMax = caps->zMax = caps->rMax = 65535;
    caps->buttons = static_cast<uint32_t>(SDL_JoystickNumButtons(j));
    return true;
}

bool JoystickGetPos(int index, JoystickPos* pos) {
    SDL_Joystick* j = Device(index);
    if (!j) return false;
    pos->x = Axis(j, 0);
    pos->y = Axis(j, 1);
    pos->z = Axis(j, 2);
    pos->r = Axis(j, 3);
    pos->buttons = 0;
    int buttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < buttons && b < 32; ++b) {
        if (SDL_JoystickGetButton(j, b)) pos->buttons |= 1u << b;
    }
    pos->serial = g_serials[index];
    return true;
}

void JoystickRelease() {
    for (SDL_Joystick*& j : g_open) {
        if (j) SDL_JoystickClose(j);
        j = nullptr;
    }
    if (g_up) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    g_up = false;
}

}  // namespace

const JoystickOps kJoystick = {JoystickCount, JoystickGetCaps, JoystickGetPos, JoystickRelease};

}  // namespace plat::sdl
