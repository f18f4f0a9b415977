#pragma once

namespace plat {

// Which implementation every platform call goes to. Chosen once, before the first window or
// voice is made: the game uses Sdl, tests and the headless runner use Headless.
enum class BackendKind { Sdl, Headless };

void SelectBackend(BackendKind kind);

}  // namespace plat
