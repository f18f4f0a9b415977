#pragma once
// The SDL back end's tables, gathered into kSdlBackend. Only platform/sdl/ includes this.
#include "platform/backend_ops.h"

struct SDL_Window;

namespace plat::sdl {

extern const VideoOps kVideo;
extern const AudioOps kAudio;
extern const JoystickOps kJoystick;
extern const ClockOps kClock;
MusicEngine& MusicEngineSdl();
// From now on a lost connection to the X server ends the process through DisplayLost.
void WatchX11Connection();
// The X window that process `pid` of this machine shows on the display, with its place on the
// screen and its size (id 0: none seen). It is only looked at.
struct ShownWindow {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};
ShownWindow VisibleWindowOf(int pid);
// The X window of an SDL window of the X11 driver (0 for another driver).
unsigned long X11WindowOf(SDL_Window* window);

// While it lives, puts a box over the X window `over`, another client's, which this process writes
// nothing on. SDL shows the box for `standIn`, a hidden window of ours: each window that names it as
// the one it stands for (WM_TRANSIENT_FOR) is made to stand for `over` instead and placed over it.
// A box over `over` once that has gone stands where it was, or at no place at all, so it is then
// moved to where SDL puts a box of no window.
class BoxOverWatch {
public:
    BoxOverWatch(unsigned long over, unsigned long standIn);
    ~BoxOverWatch();
    BoxOverWatch(const BoxOverWatch&) = delete;
    BoxOverWatch& operator=(const BoxOverWatch&) = delete;

private:
    struct State;
    State* state_;
};

}  // namespace plat::sdl
