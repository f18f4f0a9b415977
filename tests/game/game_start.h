#pragma once
// The game program started as a player starts it, on a private X server, in a folder of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/program_start.h"

namespace vumi_test {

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

// The game's files in `game`: the read-only folders linked to the built ones (`gameDir`), the
// data folder a copy, since the game writes there.
inline void MakeGameFolder(const std::filesystem::path& game, const std::filesystem::path& gameDir) {
    namespace fs = std::filesystem;
    fs::create_directories(game);
    for (const char* folder : {"bmp", "rop", "se", "bgm"})
        fs::create_directory_symlink(gameDir / folder, game / folder);
    fs::copy(gameDir / "data", game / "data", fs::copy_options::recursive);
}

// Starts `program` (the game) in `game` on `display`, with a private runtime folder under `root`
// and standard error to `errors`. Returns its pid, or -1.
inline pid_t StartGame(const char* program, const std::filesystem::path& root,
                       const std::filesystem::path& game, const std::string& display,
                       const std::string& errors) {
    namespace fs = std::filesystem;
    const fs::path run = root / "run";
    fs::create_directories(game);
    fs::create_directory(run);
    fs::permissions(run, fs::perms::owner_all);
    const std::vector<std::string> env = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11",
                                          "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + run.string(),
                                          "ASAN_OPTIONS=detect_leaks=0"};
    return StartProgram(program, "vumi", game.string(), env, {"SDL_RENDER_DRIVER="}, errors);
}

inline bool WaitUntil(const std::function<bool()>& done, int seconds);

// The game started by StartGame, followed to its end; one still going at the end of the scope is
// killed.
class StartedGame {
public:
    StartedGame(const char* program, const std::filesystem::path& root, const std::filesystem::path& game,
                const std::string& display, const std::string& errors)
        : pid(StartGame(program, root, game, display, errors)) {}
    ~StartedGame() { Stop(); }
    StartedGame(const StartedGame&) = delete;
    StartedGame& operator=(const StartedGame&) = delete;

    bool Exited() { return pid <= 0 || ended || (ended = waitpid(pid, &status, WNOHANG) == pid); }
    // Ends it by force if it goes on.
    void Stop() {
        if (Exited()) return;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ended = true;
    }
    // Playing: its window is up (windowUp) and the title has had a moment; false where it ended
    // or no window came.
    bool Plays(const std::function<bool()>& windowUp) {
        const bool shown = WaitUntil([&] { return Exited() || windowUp(); }, 120);
        if (!Exited()) usleep(1500 * 1000);
        return shown && !Exited();
    }

    const pid_t pid;
    int status = 0;
    bool ended = false;
};

inline bool WaitUntil(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        usleep(20 * 1000);
    }
    return true;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vumi_test
