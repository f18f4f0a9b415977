#pragma once
// Ending a run from outside: the termination signals close the windows as their close buttons do,
// so the program ends as a quit does, cleaning up after itself.
#include <span>

namespace plat {

// From now on SIGTERM, SIGINT and SIGHUP post msg::Close to every window, and so do the signals of
// `more`, which would otherwise end the program on the spot (a closed pipe, SIGQUIT, the timers,
// the user signals). The handler only notes the signal; the next look at the queue posts the
// messages. A message box that is up is closed as with Escape, and no later box of the run waits
// for an answer.
void CloseWindowsOnEndSignals(std::span<const int> more = {});

}  // namespace plat
