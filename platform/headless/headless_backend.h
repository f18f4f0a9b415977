#pragma once
// The headless back end's tables, gathered into kHeadlessBackend. Only platform/headless/
// includes this.
#include "platform/backend_ops.h"

namespace plat::headless {

extern const VideoOps kVideo;
extern const AudioOps kAudio;
extern const JoystickOps kJoystick;
extern const ClockOps kClock;
MusicEngine& MusicEngineHeadless();

}  // namespace plat::headless
