/*
 * Joins the SDL operation tables and music engine into one Backend.
 */
#include "platform/sdl/sdl_backend.h"

namespace plat {

const Backend kSdlBackend = {&sdl::kVideo, &sdl::kAudio, sdl::MusicEngineSdl, &sdl::kJoystick, &sdl::kClock};

}  // namespace plat
