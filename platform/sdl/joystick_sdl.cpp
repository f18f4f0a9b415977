#include <SDL.h>

#include <iterator>

#include "platform/sdl/sdl_backend.h"

namespace plat::sdl {

namespace {

// A device by number: a game controller when SDL knows its mapping (its buttons and sticks then
// mean the same on every make), else a plain joystick.
struct Device {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;  // the controller's own, or the plain one
};

Device g_open[kMaxJoysticks] = {};
uint32_t g_serials[kMaxJoysticks] = {};
uint32_t g_nextSerial = 0;
bool g_up = false;

// The controller's buttons in the order they count as joystick buttons 1, 2, ...: the face
// buttons first, as a plain pad numbers them. The d-pad steers instead.
constexpr SDL_GameControllerButton kButtons[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
};

bool EnsureJoysticks() {
    if (!g_up) g_up = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    return g_up;
}

void Close(Device& d) {
    if (d.controller) {
        SDL_GameControllerClose(d.controller);
    } else if (d.joystick) {
        SDL_JoystickClose(d.joystick);
    }
    d = {};
}

// The device at this number, opened on first use and again after it was unplugged.
Device* Open(int index) {
    if (index < 0 || index >= kMaxJoysticks || !EnsureJoysticks()) return nullptr;
    SDL_JoystickUpdate();  // also notices devices that came or went
    Device& d = g_open[index];
    if (d.joystick && !SDL_JoystickGetAttached(d.joystick)) Close(d);
    if (!d.joystick && index < SDL_NumJoysticks()) {
        if (SDL_IsGameController(index)) {
            d.controller = SDL_GameControllerOpen(index);
            if (d.controller) d.joystick = SDL_GameControllerGetJoystick(d.controller);
        }
        if (!d.joystick) d.joystick = SDL_JoystickOpen(index);
        if (d.joystick) g_serials[index] = ++g_nextSerial;
    }
    return d.joystick ? &d : nullptr;
}

uint32_t Axis(SDL_Joystick* j, int axis) {
    if (axis >= SDL_JoystickNumAxes(j)) return 32768;  // a missing axis rests in the middle
    return static_cast<uint32_t>(SDL_JoystickGetAxis(j, axis) + 32768);
}

uint32_t Axis(SDL_GameController* c, SDL_GameControllerAxis axis) {
    return static_cast<uint32_t>(SDL_GameControllerGetAxis(c, axis) + 32768);
}

int JoystickCount() {
    return kMaxJoysticks;
}

bool JoystickGetCaps(int index, JoystickCaps* caps) {
    Device* d = Open(index);
    if (!d) return false;
    *caps = {};
    caps->xMax = caps->yMax = caps->zMax = caps->rMax = 65535;
    caps->buttons = d->controller ? static_cast<uint32_t>(std::size(kButtons))
                                  : static_cast<uint32_t>(SDL_JoystickNumButtons(d->joystick));
    return true;
}

void ControllerPos(SDL_GameController* c, JoystickPos* pos) {
    pos->x = Axis(c, SDL_CONTROLLER_AXIS_LEFTX);
    pos->y = Axis(c, SDL_CONTROLLER_AXIS_LEFTY);
    pos->z = Axis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    pos->r = Axis(c, SDL_CONTROLLER_AXIS_RIGHTY);
    pos->buttons = 0;
    for (size_t b = 0; b < std::size(kButtons); ++b) {
        if (SDL_GameControllerGetButton(c, kButtons[b])) pos->buttons |= 1u << b;
    }
    unsigned pad = 0;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) pad |= kPadUp;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) pad |= kPadDown;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) pad |= kPadLeft;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) pad |= kPadRight;
    SteerWithPad(pad, pos);
}

void PlainJoystickPos(SDL_Joystick* j, JoystickPos* pos) {
    pos->x = Axis(j, 0);
    pos->y = Axis(j, 1);
    pos->z = Axis(j, 2);
    pos->r = Axis(j, 3);
    pos->buttons = 0;
    int buttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < buttons && b < 32; ++b) {
        if (SDL_JoystickGetButton(j, b)) pos->buttons |= 1u << b;
    }
    // An unmapped pad's d-pad shows as its first hat.
    if (SDL_JoystickNumHats(j) > 0) {
        const Uint8 hat = SDL_JoystickGetHat(j, 0);
        unsigned pad = 0;
        if (hat & SDL_HAT_UP) pad |= kPadUp;
        if (hat & SDL_HAT_DOWN) pad |= kPadDown;
        if (hat & SDL_HAT_LEFT) pad |= kPadLeft;
        if (hat & SDL_HAT_RIGHT) pad |= kPadRight;
        SteerWithPad(pad, pos);
    }
}

bool JoystickGetPos(int index, JoystickPos* pos) {
    Device* d = Open(index);
    if (!d) return false;
    if (d->controller) {
        ControllerPos(d->controller, pos);
    } else {
        PlainJoystickPos(d->joystick, pos);
    }
    pos->serial = g_serials[index];
    return true;
}

void JoystickRelease() {
    for (Device& d : g_open) Close(d);
    if (g_up) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    g_up = false;
}

}  // namespace

const JoystickOps kJoystick = {JoystickCount, JoystickGetCaps, JoystickGetPos, JoystickRelease};

}  // namespace plat::sdl
