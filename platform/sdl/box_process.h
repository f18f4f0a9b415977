#pragma once
// SDL shows an X11 message box from a child process that it forks and waits for. Only
// platform/sdl/ and its tests include this.
#include <sys/types.h>

#include <functional>

namespace plat::sdl {

// Around SDL_ShowMessageBox, on the thread that shows the box. The box's process draws its text in a
// UTF-8 locale whatever the game's environment says. While it is up, an end signal ends the box's
// process, so that the box goes and the wait ends; a box forked once the run is ending never
// shows; and the box's process ends with the game. Those three wait for the end signals to be
// taken (CloseWindowsOnEndSignals). `forked`, when given, runs on this thread right after SDL has
// forked the box's process, in the game's process: what starts a thread for the box starts it there,
// since a fork while another thread allocates leaves the child waiting on the allocator's lock in the
// sanitizer build, whose allocator is not locked across a fork.
void BoxShowing(bool showing, std::function<void()> forked = {});

// For the suites: called on the box's thread once the wait for a box's process is over (the
// process reaped) and before the box is let go, with the pid it had.
extern void (*g_boxWaitEnded)(pid_t box);

}  // namespace plat::sdl
