#pragma once
// Runs of vumi-run itself: a private game folder and temporary folder for each test, the program
// started in it or elsewhere, and ended by a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/game_folder.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_files.h"
#include "tests/support/wait.h"

namespace vumi_run_test {

namespace fs = std::filesystem;

// Runs of the program itself, each in a private copy of the game folder.
class VumiRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* gameDir = std::getenv("VUMI_GAME_DIR");
        ASSERT_NE(gameDir, nullptr);
        source = gameDir;
        ASSERT_TRUE(fs::exists(source / "bmp" / "vumi_main.dar")) << "the game data is not built";
        dir = root.Path();
        ASSERT_FALSE(dir.empty()) << "no temporary folder";
        vumi_test::MakeGameFolder(dir, source);
        // The runs' own folders go here, where the test sees them all.
        tmp = dir / "tmp";
        fs::create_directory(tmp);
        UseTemporaryFolder(tmp.string());
    }

    void UseTemporaryFolder(const std::string& folder) {
        runEnvironment = "TMPDIR='" + folder + "' ";
        environment = {"TMPDIR=" + folder};
    }

    // The program's exit status and output, run in `where` (the game folder unless given): both
    // streams in *out, or standard error apart in *err. `args` may end in a pipe to another command.
    // A run that does not end by itself within `seconds` is stopped and fails.
    int RunTool(const std::string& args, std::string* out, std::string* err = nullptr,
                const fs::path& where = {}, const std::string& program = VUMI_RUN_PATH, int seconds = 300) {
        const fs::path errors = dir / "stderr.txt";
        const std::string command = "cd '" + (where.empty() ? dir : where).string() +
                                    "' && ASAN_OPTIONS=detect_leaks=1 " + runEnvironment +
                                    "timeout -s KILL " + std::to_string(seconds) + " '" + program + "' " +
                                    args + (err ? " 2>'" + errors.string() + "'" : " 2>&1");
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1000;
        char buffer[4096];
        out->clear();
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, n);
        const int status = pclose(pipe);
        if (err) *err = vumi_test::ReadFile(errors);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }

    // The "key value" lines of --stats.
    static std::map<std::string, std::string> Stats(const std::string& out) {
        std::map<std::string, std::string> stats;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            const size_t space = line.find(' ');
            if (space != std::string::npos) stats[line.substr(0, space)] = line.substr(space + 1);
        }
        return stats;
    }

    fs::path source;
    const vumi_test::TempFolder root{"vumi-run-test"};
    fs::path dir;  // root's path: the game folder, with the runs' files beside the game's
    fs::path tmp;  // the runs' TMPDIR
    // Put before the program in RunTool's command: "NAME='value' ...", each followed by a space.
    std::string runEnvironment;
    std::vector<std::string> environment;  // the same for PlayAndSignal
};

// Starts the program in `where` with its standard error in `errors`, `environment` ("NAME=value")
// added and `args` after its own, plays until it has written shots/frame_000200.png there, runs
// `whilePlaying`, and sends it `signal`. Its exit status, -2 when the signal itself ended it, or -1
// when it did not play or did not end after the signal within the hang guard (it is stopped for good
// then).
inline int PlayAndSignal(const fs::path& where, const char* program, const fs::path& errors, int signal,
                         const std::vector<std::string>& environment = {},
                         const std::function<void()>& whilePlaying = {},
                         const std::vector<std::string>& args = {}) {
    std::vector<std::string> set = {"ASAN_OPTIONS=detect_leaks=1"};
    set.insert(set.end(), environment.begin(), environment.end());
    // A frame count no run reaches here: the run plays on until it is ended.
    std::vector<std::string> argv = {"vumi-run", "--frames", "80000000", "--png-every", "100", "shots"};
    argv.insert(argv.end(), args.begin(), args.end());
    vumi_test::Child run(vumi_test::StartProgram(program, argv, where.string(), set, {}, errors.string()));
    const bool playing = vumi_test::WaitUntil(
        [&] { return run.Exited() || fs::exists(where / "shots" / "frame_000200.png"); });
    if (!playing || run.Exited()) return -1;
    if (whilePlaying) whilePlaying();
    if (kill(run.pid, signal) != 0 || !run.Ends()) return -1;
    // Ended by the signal itself is no exit.
    return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -2;
}

}  // namespace vumi_run_test
