// The game program started where there is no display (over ssh, from a text console): it ends at
// once with one line of its own and status 1, and leaves neither a process nor a lock behind; a
// video driver that SDL_VIDEODRIVER names still serves, shown or not. And where no sound device
// opens: it plays on, silent, and says so in one line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/game/game_folder.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_files.h"
#include "tests/support/wait.h"

namespace {

namespace fs = std::filesystem;

// What no start of the game finds set but what its case sets, whatever the suite's environment holds.
const std::vector<std::string> kNoDisplay = {"DISPLAY=",         "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=",
                                             "QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR=", "SDL_AUDIODRIVER="};

// Whether another start with `set` could take the game's locks of folder `game`, the
// single-instance lock and the folder's. Asked in a child: a process keeps its single-instance lock
// to its end.
bool LocksFree(const fs::path& game, const std::vector<std::string>& set) {
    const pid_t child = fork();
    if (child == 0) {
        for (const std::string& name : kNoDisplay) unsetenv(name.substr(0, name.size() - 1).c_str());
        for (const std::string& entry : set)
            setenv(entry.substr(0, entry.find('=')).c_str(), entry.substr(entry.find('=') + 1).c_str(), 1);
        const bool free = plat::AcquireInstanceLock("ZORVEK/MALTHEN") == plat::InstanceLock::Acquired &&
                          plat::AcquireFolderLock(game.string()) == plat::InstanceLock::Acquired;
        _exit(free ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether process `pid` holds both of the game's locks, the single-instance lock (a record lock) and the
// folder's (a whole-file lock), by the kernel's table of locks: a look that takes them itself could
// make a game that starts meanwhile find them taken.
bool HoldsLocks(pid_t pid) {
    std::istringstream locks(vumi_test::ReadFile("/proc/locks"));
    bool record = false, whole = false;
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, kind, advisory, access;
        long holder = 0;
        // "->" marks a process waiting for the lock, not its holder.
        if (!(words >> number >> kind >> advisory >> access >> holder) || holder != pid) continue;
        record |= kind == "POSIX";
        whole |= kind == "FLOCK";
    }
    return record && whole;
}

// The processes left to this one, a subreaper: what a game leaves behind comes here when it ends.
std::vector<pid_t> ChildrenLeft() {
    std::istringstream listed(
        vumi_test::ReadFile("/proc/self/task/" + std::to_string(gettid()) + "/children"));
    std::vector<pid_t> children;
    for (pid_t pid = 0; listed >> pid;) children.push_back(pid);
    return children;
}

// A game folder and a runtime folder of the case's own.
struct Folders {
    Folders() {
        const char* gameDir = std::getenv("VUMI_GAME_DIR");
        if (!gameDir || root.Path().empty()) return;
        vumi_test::MakeGameFolder(game, gameDir);
        fs::create_directory(run);
        fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
    }
    bool Ready() const { return fs::is_directory(game / "data"); }
    // The game started there with `set`, standard error to `errors`.
    pid_t Start(const std::vector<std::string>& set) const {
        std::vector<std::string> env = set;
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        return vumi_test::StartProgram(VUMI_PATH, "vumi", game.string(), env, kNoDisplay, errors);
    }
    std::string Said() const { return vumi_test::ReadFile(errors); }

    const vumi_test::TempFolder root{"vumi-no-devices"};
    const fs::path game = root / "game", run = root / "run";
    const std::string errors = (root / "stderr.txt").string();
};

TEST(GameNoDevices, WithoutADisplayEndsAtOnceWithOneLineAndNamedDriversServe) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const Folders folders;
    ASSERT_TRUE(folders.Ready()) << "the suites run with the game folder in VUMI_GAME_DIR";
    // Without a runtime folder, as over ssh: the lock goes in the temporary folder, the test's own.
    const std::string quiet = "SDL_AUDIODRIVER=dummy";
    const std::vector<std::string> noRuntime = {"TMPDIR=" + folders.root.Path().string(), quiet};
    const std::vector<std::string> runtime = {"XDG_RUNTIME_DIR=" + folders.run.string(), quiet};
    const auto with = [](std::vector<std::string> set, const std::vector<std::string>& more) {
        set.insert(set.end(), more.begin(), more.end());
        return set;
    };
    // A display of a number no server of this machine takes, a Wayland socket nobody serves.
    const std::string noX = "DISPLAY=:8871", noWayland = "WAYLAND_DISPLAY=wayland-nobody";
    struct Case {
        const char* what;
        std::vector<std::string> set;
        bool refused;
        const char* names;  // what the line of a refused start names
    };
    std::vector<Case> cases = {
        {"neither DISPLAY nor WAYLAND_DISPLAY", noRuntime, true, "set DISPLAY or WAYLAND_DISPLAY"},
        {"a WAYLAND_DISPLAY alone that nobody serves, no runtime folder", with(noRuntime, {noWayland}), true,
         "set XDG_RUNTIME_DIR"},
        {"SDL's offscreen driver named", with(runtime, {"SDL_VIDEODRIVER=offscreen"}), false, ""},
        {"SDL's dummy driver named", with(runtime, {"SDL_VIDEODRIVER=dummy"}), false, ""},
    };
    // SDL then tries every driver it has, and one for a graphics card's console could show the game.
    if (!fs::exists("/dev/dri")) {
        cases.push_back({"a WAYLAND_DISPLAY that nobody serves", with(runtime, {noWayland}), true,
                         "set DISPLAY or WAYLAND_DISPLAY"});
        cases.push_back({"a DISPLAY that nothing answers, no runtime folder", with(noRuntime, {noX}), true,
                         "set DISPLAY or WAYLAND_DISPLAY"});
        cases.push_back({"a DISPLAY that nothing answers and a WAYLAND_DISPLAY, no runtime folder",
                         with(noRuntime, {noX, noWayland}), true, "set DISPLAY or WAYLAND_DISPLAY"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vumi_test::Child started(folders.Start(c.set));
        ASSERT_GT(started.pid, 0);
        if (!c.refused) {
            // Playing: it holds the game's locks. It ends as a logout ends it.
            EXPECT_TRUE(vumi_test::WaitUntil([&] { return started.Exited() || HoldsLocks(started.pid); }));
            EXPECT_FALSE(started.Exited()) << folders.Said();
            kill(started.pid, SIGTERM);
        }
        ASSERT_TRUE(started.Ends()) << "the game goes on\n" << folders.Said();
        const std::string said = folders.Said();
        ASSERT_TRUE(WIFEXITED(started.status)) << said;
        EXPECT_EQ(WEXITSTATUS(started.status), c.refused ? 1 : 0) << said;
        if (c.refused) {
            EXPECT_EQ(said.rfind("vumi: no display", 0), 0u) << said;
            EXPECT_NE(said.find(c.names), std::string::npos) << said;
            EXPECT_EQ(vumi_test::CountOf(said, "\n"), 1u) << "one line, and none of the system's\n" << said;
        }
        const std::vector<pid_t> left = ChildrenLeft();
        EXPECT_TRUE(left.empty()) << left.size() << " processes of the game's left";
        for (const pid_t pid : left) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        EXPECT_TRUE(LocksFree(folders.game, c.set)) << "a lock is held after the game's end";
    }
}

// No sound device opens (ALSA's, at a card that no machine has): the game plays on, silent, and
// says so in one line of its own; ALSA's library says nothing of the devices SDL tried.
TEST(GameNoDevices, WithoutASoundDevicePlaysSilentAndSaysSoInOneLine) {
    const Folders folders;
    ASSERT_TRUE(folders.Ready()) << "the suites run with the game folder in VUMI_GAME_DIR";
    const std::vector<std::string> set = {"XDG_RUNTIME_DIR=" + folders.run.string(), "SDL_VIDEODRIVER=dummy",
                                          "SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:99"};
    vumi_test::Child started(folders.Start(set));
    ASSERT_GT(started.pid, 0);
    const std::string line = "sound: no sound device";
    // Said, and playing: it holds the game's locks.
    EXPECT_TRUE(vumi_test::WaitUntil([&] {
        return started.Exited() || (vumi_test::CountOf(folders.Said(), line) > 0 && HoldsLocks(started.pid));
    })) << folders.Said();
    EXPECT_FALSE(started.Exited()) << "it plays on\n" << folders.Said();
    kill(started.pid, SIGTERM);
    ASSERT_TRUE(started.Ends()) << "the game goes on\n" << folders.Said();
    const std::string said = folders.Said();
    ASSERT_TRUE(WIFEXITED(started.status)) << said;
    EXPECT_EQ(WEXITSTATUS(started.status), 0) << said;
    EXPECT_EQ(vumi_test::CountOf(said, line), 1u) << said;
    EXPECT_EQ(vumi_test::CountOf(said, "\n"), 1u) << "one line, and none of ALSA's\n" << said;
}

}  // namespace
