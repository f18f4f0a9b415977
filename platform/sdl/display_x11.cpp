// Losing the X server: Xlib calls its I/O error handler and, when that returns, ends the process
// itself, with nothing saved. Ours hands over to the system layer, which keeps what the game must
// not lose and ends the process there.
#include <X11/Xlib.h>

#include "platform/sdl/sdl_backend.h"
#include "platform/window_internal.h"

namespace plat::sdl {

namespace {

int OnConnectionLost(Display*) {
    DisplayLost();
}

}  // namespace

void WatchX11Connection() {
    XSetIOErrorHandler(&OnConnectionLost);
}

}  // namespace plat::sdl
