/*
 * Gathers the headless device tables into one; music goes in as a function, not called here.
 */
#include "platform/headless/headless_backend.h"

namespace plat {

const Backend kHeadlessBackend = {&headless::kVideo, &headless::kAudio, headless::MusicEngineHeadless,
                                  &headless::kJoystick, &headless::kClock};

}  // namespace plat
