#pragma once
// The SDL back end's tables, gathered into kSdlBackend. Only platform/sdl/ includes this.
#include "platform/backend_ops.h"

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

}  // namespace plat::sdl
