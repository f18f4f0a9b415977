#pragma once
// The game program started as a player starts it, on a private X server, in a folder of its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/game_folder.h"
#include "tests/support/files.h"
#include "tests/support/private_display.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/x_windows.h"

namespace vumi_test {

// The game window's caption (a state may follow it: "(Sleep)").
constexpr const char* kGameCaption = "ZORVEK/MALTHEN";

// The built game folder the suites are given, for a suite that drives the game's window with
// xdotool: nullptr, the failure said, where either is missing. The set-up installs xdotool: without
// it the window could not be found, and that would read as a game that does not play.
inline const char* GameDirAndXdotool() {
    const char* gameDir = std::getenv("VUMI_GAME_DIR");
    if (!gameDir) ADD_FAILURE() << "the suites run with the game folder in VUMI_GAME_DIR";
    if (system("command -v xdotool >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "xdotool is missing (scripts/setup.sh installs it)";
        return nullptr;
    }
    return gameDir;
}

// Starts `program` (the game) in `game` on `display`, with a private runtime folder under `root`
// and standard error to `errors`; `set` and `drop` as StartProgram's, besides. Returns its pid, or -1.
inline pid_t StartGame(const char* program, const std::filesystem::path& root,
                       const std::filesystem::path& game, const std::string& display,
                       const std::string& errors, const std::vector<std::string>& set = {},
                       const std::vector<std::string>& drop = {}) {
    namespace fs = std::filesystem;
    const fs::path run = root / "run";
    fs::create_directories(game);
    fs::create_directory(run);
    fs::permissions(run, fs::perms::owner_all);
    std::vector<std::string> env = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                    "XDG_RUNTIME_DIR=" + run.string(), "ASAN_OPTIONS=detect_leaks=0"};
    env.insert(env.end(), set.begin(), set.end());
    std::vector<std::string> dropped = {"SDL_RENDER_DRIVER="};
    dropped.insert(dropped.end(), drop.begin(), drop.end());
    return StartProgram(program, "vumi", game.string(), env, dropped, errors);
}

// Whether the game's window shows its title, by its pixels: the splash before it is a full picture
// without black, the first seconds of the title (its start-up console) are black but for a few
// lines, and a window not yet drawn is one colour all over. The title comes after the start-up that
// reads the scores and builds the scenes, so a game that shows it plays.
inline bool ShowsTheTitle(const std::vector<uint32_t>& pixels) {
    size_t black = 0;
    bool varied = false;
    for (uint32_t p : pixels) {
        black += p == 0;
        varied |= p != pixels[0];
    }
    return varied && black * 3 > pixels.size() * 2;
}

// The game started by StartGame, followed to its end; one still going at the end of the scope is
// killed.
class StartedGame : public Child {
public:
    StartedGame(const char* program, const std::filesystem::path& root, const std::filesystem::path& game,
                const std::string& display, const std::string& errors,
                const std::vector<std::string>& set = {}, const std::vector<std::string>& drop = {})
        : Child(StartGame(program, root, game, display, errors, set, drop)), display_(display) {}

    // The game's own window on the display, 0 while there is none.
    xcb_window_t Window() {
        if (!watcher_) watcher_ = std::make_unique<Watcher>(display_);
        for (const TopWindow& t : ClientsStacked(*watcher_))
            if (!t.dialog && t.name.compare(0, std::strlen(kGameCaption), kGameCaption) == 0) return t.id;
        return 0;
    }
    // Whether its window shows the title now.
    bool TitleShown() {
        const xcb_window_t w = Window();
        return w && ShowsTheTitle(WindowPixels(watcher_->Connection(), w));
    }
    // Playing: its window is up (`windowUp`, when given, holds as well) and shows the title; false
    // where it ended first or never got there.
    bool Plays(const std::function<bool()>& windowUp = {}) {
        const bool shown = WaitUntil([&] { return Exited() || ((!windowUp || windowUp()) && TitleShown()); });
        return shown && !Exited();
    }

private:
    std::string display_;
    std::unique_ptr<Watcher> watcher_;  // made once the display is asked about
};

// One case's private display and game folder (root / "game"), and the game started there.
struct GameScene : PrivateDisplay {
    explicit GameScene(const std::string& prefix) : PrivateDisplay(prefix) {}
    // Starts `program` in the game folder (made by then), standard error to `errors`.
    bool Start(const char* program) {
        if (Ready())
            started = std::make_unique<StartedGame>(program, root.Path(), game, server.Name(), errors);
        return started && started->pid > 0;
    }
    std::string Said() const { return ReadFile(errors); }

    const std::filesystem::path game = root / "game";
    const std::string errors = (root / "stderr.txt").string();
    std::unique_ptr<StartedGame> started;  // ended first, while its display is up
};

}  // namespace vumi_test
