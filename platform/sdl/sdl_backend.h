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
// The X window that process `pid` of this machine shows on the display (0: none seen).
unsigned long VisibleWindowOf(int pid);
// From IgnoreXErrors to HeedXErrors every X error of the process is ignored (Xlib's handler is the
// process's, SDL's connection's too, and a forked box's child keeps it): a window of another
// client may go while it is used. HeedXErrors first waits for the answers to what was asked on
// `display` (an Xlib Display*, or null), then puts the previous handler back.
void IgnoreXErrors();
void HeedXErrors(void* display);
// The Xlib Display* of an SDL window of the X11 driver (null for another driver).
void* X11DisplayOf(SDL_Window* window);

// While it lives, watches the X window `over`, which a box is being shown over: a box placed over
// it once it has gone stands where it was, or at no place at all, so each window that names `over`
// as the one it stands for (WM_TRANSIENT_FOR) is then moved to the middle of the screen.
class BoxOverWatch {
public:
    explicit BoxOverWatch(unsigned long over);
    ~BoxOverWatch();
    BoxOverWatch(const BoxOverWatch&) = delete;
    BoxOverWatch& operator=(const BoxOverWatch&) = delete;

private:
    struct State;
    State* state_;
};

}  // namespace plat::sdl
