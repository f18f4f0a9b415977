// The game program: the SDL back end under the game's main function.
#include "game/app.h"
#include "platform/backend.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    plat::SelectBackend(plat::BackendKind::Sdl);
    return GameMain(nullptr, nullptr, "", 1);
}
