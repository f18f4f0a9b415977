#pragma once
// Runs of vumi-run itself: a private game folder and temporary folder for each test, the program
// started in it or elsewhere, ended by a signal, and the state of a folder to compare before and
// after a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vumi_run_test {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names in a folder, sorted.
inline std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs of the program itself, each in a private copy of the game folder.
class VumiRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* gameDir = std::getenv("VUMI_GAME_DIR");
        ASSERT_NE(gameDir, nullptr);
        source = gameDir;
        ASSERT_TRUE(fs::exists(source / "bmp" / "vumi_main.dar")) << "the game data is not built";
        std::string pattern = (fs::temp_directory_path() / "vumi-run-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        MakeGameFolder(dir);
        // The runs' own folders go here, where the test sees them all.
        tmp = dir / "tmp";
        fs::create_directory(tmp);
        UseTemporaryFolder(tmp.string());
    }

    void UseTemporaryFolder(const std::string& folder) {
        runEnvironment = "TMPDIR='" + folder + "' ";
        environment = {"TMPDIR=" + folder};
    }

    void TearDown() override {
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }

    // A private game folder: the built data linked, the scores copied.
    void MakeGameFolder(const fs::path& folder) const {
        for (const char* name : {"rop", "se", "bgm"})
            fs::create_directory_symlink(source / name, folder / name);
        fs::create_directory(folder / "bmp");
        for (const auto& entry : fs::directory_iterator(source / "bmp"))
            fs::create_symlink(entry.path(), folder / "bmp" / entry.path().filename());
        fs::copy(source / "data", folder / "data", fs::copy_options::recursive);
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
        if (err) *err = ReadText(errors);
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
    fs::path dir;
    fs::path tmp;  // the runs' TMPDIR
    // Put before the program in RunTool's command: "NAME='value' ...", each followed by a space.
    std::string runEnvironment;
    std::vector<std::string> environment;  // the same for PlayAndSignal
};

// Every entry under `folder` (and the folder itself): its kind, its bytes or a link's target, and
// the time it last changed. A file larger than any the game writes (a sparse one, say) is told by
// its size and time alone, which is what a write would change too.
inline std::map<std::string, std::string> FolderState(const fs::path& folder) {
    std::map<std::string, std::string> state;
    auto add = [&](const fs::path& path) {
        struct stat st = {};
        std::string what = lstat(path.c_str(), &st) != 0 ? "gone"
                           : S_ISLNK(st.st_mode)         ? "link " + fs::read_symlink(path).string()
                           : S_ISDIR(st.st_mode)         ? "folder"
                           : S_ISREG(st.st_mode) && st.st_size > (64 << 20) ? "large file"
                           : S_ISREG(st.st_mode)
                               ? "file " + std::to_string(std::hash<std::string>{}(ReadText(path)))
                               : "other";
        what += " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_mode);
        state[path.lexically_relative(folder).string()] = what;
    };
    add(folder);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) add(entry.path());
    return state;
}

// Starts the program in `where` with its standard error in `errors`, `environment` ("NAME=value")
// added and `args` after its own, plays until it has written shots/frame_000200.png there, runs
// `whilePlaying`, and sends it `signal`. Its exit status, -2 when the signal itself ended it, or -1 when it
// did not play or did not end within a minute of the signal (it is stopped for good then).
inline int PlayAndSignal(const fs::path& where, const char* program, const fs::path& errors, int signal,
                         const std::vector<std::string>& environment = {},
                         const std::function<void()>& whilePlaying = {},
                         const std::vector<std::string>& args = {}) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=1"};
    for (char** e = environ; *e; ++e) {
        bool replaced = std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0;
        for (const std::string& added : environment)
            replaced = replaced || std::strncmp(*e, added.c_str(), added.find('=') + 1) == 0;
        if (!replaced) env.emplace_back(*e);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A frame count no run reaches here: the run plays on until it is ended.
    std::vector<std::string> argStrings = {"vumi-run", "--frames", "80000000", "--png-every", "100", "shots"};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string folder = where.string();
    const std::string errorFile = errors.string();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0 && dup2(fd, 2) == 2 && chdir(folder.c_str()) == 0)
            execve(program, argv.data(), envp.data());
        _exit(127);
    }
    auto waitFor = [pid](auto done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            usleep(10000);
        }
        return true;
    };
    int status = 0;
    bool ended = false;
    const bool playing = waitFor([&] {
        ended = waitpid(pid, &status, WNOHANG) != 0;
        return ended || fs::exists(where / "shots" / "frame_000200.png");
    });
    if (playing && !ended && whilePlaying) whilePlaying();
    if (!playing || ended || kill(pid, signal) != 0 ||
        !waitFor([&] { return waitpid(pid, &status, WNOHANG) != 0; })) {
        if (!ended) kill(pid, SIGKILL), waitpid(pid, &status, 0);
        return -1;
    }
    // Ended by the signal itself is no exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

}  // namespace vumi_run_test
