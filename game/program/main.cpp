// The game program: the SDL back end under the game's main function.
#include <cstdio>
#include <string>

#include "game/program/app.h"
#include "platform/backend.h"
#include "platform/end_signals.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "settings/game_folder.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    plat::OpenStandardDescriptors();
    plat::SelectBackend(plat::BackendKind::Sdl);
    // A logout, a shutdown or Ctrl+C ends the game as closing its window does: scores and
    // settings written, power settings back.
    plat::CloseWindowsOnEndSignals();
    // Before the folder and its lock: without a display the game would play unseen and hold them.
    if (std::string why; !plat::OpenDisplay(&why)) {
        std::fprintf(stderr, "vumi: %s\n", why.c_str());
        return 1;
    }
    // Before anything is read or written: started from an icon or a file manager, the game is in
    // a folder without its data, where it would answer each of its files with a box.
    const GameFolderLookup folder = EnterGameFolder();
    if (folder.found == GameFolderFound::Beside)
        std::fprintf(stderr, "vumi: no game data in %s, playing in %s\n", folder.start.c_str(),
                     folder.beside.c_str());
    if (folder.found == GameFolderFound::Nowhere) {
        plat::MessageBox(nullptr, GameFolderMissingText(folder).c_str(), "ZORVEK/MALTHEN",
                         plat::kMbOk | plat::kMbIconHand);
        return -1;
    }
    return GameMain(nullptr, nullptr, "", 1);
}
