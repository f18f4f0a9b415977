#pragma once
// What the message pump and the back ends see of the end signals (platform/end_signals.h).
#include <signal.h>

namespace plat {

// Posts msg::Close to every window when an end signal has come since the last call.
void TakeEndRequest();
// Whether an end signal has come in this run: from then on no message box waits for an answer.
bool EndRequested();
// The signals CloseWindowsOnEndSignals took.
const sigset_t& EndSignals();
// Called by the handler with the signal, after it is noted. Only async-signal-safe calls: a back
// end that shows its message boxes from a process of its own ends that process here.
void AlsoOnEndSignal(void (*hook)(int signal));

}  // namespace plat
