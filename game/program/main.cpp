// The game program: the SDL back end under the game's main function.
#include "game/program/app.h"
#include "platform/backend.h"
#include "platform/window.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    plat::SelectBackend(plat::BackendKind::Sdl);
    // A logout, a shutdown or Ctrl+C ends the game as closing its window does: scores and
    // settings written, power settings back.
    plat::CloseWindowsOnEndSignals();
    return GameMain(nullptr, nullptr, "", 1);
}
