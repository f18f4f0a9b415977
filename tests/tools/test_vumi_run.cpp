// vumi-run: its command line and input files, and whole runs of the real game through it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/run_options.h"

namespace {

namespace fs = std::filesystem;

TEST(RunOptionsTest, CommandLinesAndTheirValues) {
    RunOptions o;
    std::string error;
    const char* good[] = {"vumi-run",      "--frames", "300",         "--seed",      "0x10",
                          "--input",       "keys.txt", "--png-every", "5",           "out",
                          "--hash-every",  "7",        "--stats",     "--autopilot", "--record-demo",
                          "--start-stage", "6",        "--timing",    "--stages"};
    ASSERT_TRUE(ParseRunOptions(static_cast<int>(std::size(good)), good, &o, &error)) << error;
    EXPECT_EQ(o.frames, 300);
    EXPECT_EQ(o.seed, 16u);
    EXPECT_EQ(o.inputPath, "keys.txt");
    EXPECT_EQ(o.pngEvery, 5);
    EXPECT_EQ(o.pngDir, "out");
    EXPECT_EQ(o.hashEvery, 7);
    EXPECT_TRUE(o.stats && o.autopilot && o.recordDemo && o.timing && o.stages);
    EXPECT_EQ(o.startStage, 6);
    EXPECT_FALSE(o.touch);
    // The touch goal flies the pilot too.
    const char* touch[] = {"vumi-run", "--autopilot-touch"};
    RunOptions t;
    ASSERT_TRUE(ParseRunOptions(2, touch, &t, &error)) << error;
    EXPECT_TRUE(t.autopilot && t.touch);
    const std::vector<std::vector<const char*>> bad = {
        {"vumi-run", "--frames"},
        {"vumi-run", "--frames", "-3"},
        {"vumi-run", "--frames", "3x"},
        {"vumi-run", "--png-every", "5"},
        {"vumi-run", "--png-every", "0", "d"},
        {"vumi-run", "--hash-every", "0"},
        {"vumi-run", "--colour"},
        {"vumi-run", "--seed", "4294967296"},
        {"vumi-run", "--start-stage"},
        {"vumi-run", "--start-stage", "5"},  // no stage has index 5
        {"vumi-run", "--start-stage", "7"},
        {"vumi-run", "--start-stage", "-1"},
    };
    for (const auto& args : bad) {
        RunOptions ignored;
        EXPECT_FALSE(ParseRunOptions(static_cast<int>(args.size()), args.data(), &ignored, &error))
            << args[1];
    }
}

// Each line of the help names an option the command line takes, with its arguments, and says what
// it does; every option is there.
TEST(RunOptionsTest, HelpHasALineForEachOption) {
    const std::string usage = RunUsage();
    std::istringstream lines(usage);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("usage: vumi-run", 0), 0u) << line;
    std::vector<std::string> options;
    while (std::getline(lines, line)) {
        SCOPED_TRACE(line);
        const size_t gap = line.find("  ", 2);
        ASSERT_NE(gap, std::string::npos);
        EXPECT_NE(line.find_first_not_of(' ', gap), std::string::npos) << "says what it does";
        std::istringstream words(line.substr(0, gap));
        std::vector<std::string> args = {"vumi-run"};
        for (std::string word; words >> word;) {
            // A value for each argument the line names.
            args.push_back(word == "FILE" || word == "DIR" ? "x" : word[0] == '-' ? word : "1");
        }
        options.push_back(args[1]);
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        RunOptions o;
        std::string error;
        EXPECT_TRUE(ParseRunOptions(static_cast<int>(argv.size()), argv.data(), &o, &error)) << error;
    }
    for (const char* option :
         {"--frames", "--seed", "--input", "--png-every", "--hash-every", "--stats", "--stages", "--timing",
          "--autopilot", "--autopilot-touch", "--record-demo", "--start-stage", "--help"})
        EXPECT_EQ(std::count(options.begin(), options.end(), option), 1) << option;
}

TEST(RunOptionsTest, InputFilesOfKeysAndPadWords) {
    std::vector<FrameKey> keys;
    std::string error;
    ASSERT_TRUE(ParseInputScript(
        "# skip the BIOS\n3 Z down\n5 Z up\n\n10 pad 0x11\n12 pad 0x14 # right, Z\n20 pad 0\n", &keys,
        &error))
        << error;
    const std::vector<std::string> expected = {"3 Z down", "5 Z up",        "10 Up down",  "10 Z down",
                                               "12 Up up", "12 Right down", "20 Right up", "20 Z up"};
    std::vector<std::string> got;
    for (const FrameKey& k : keys)
        got.push_back(std::to_string(k.frame) + " " + k.key + (k.down ? " down" : " up"));
    EXPECT_EQ(got, expected);
    // Due one frame before the frame that is to see them; frame 2 is the first that can.
    EXPECT_EQ(KeyScriptFor({{1, "Z", true}, {2, "X", true}, {4, "Left", false}}, 1000),
              "1000 Z down\n1000 X down\n1050 Left up\n");
    // Frames the wrapping clock cannot reach within half its range are left out, the largest
    // number a line can hold among them.
    EXPECT_EQ(KeyScriptFor({{85899346, "Z", true}, {85899347, "X", true}, {INT64_MAX, "C", true}}, 0),
              "2147483600 Z down\n");
    for (const char* text :
         {"0 Z down\n", "3 Z sideways\n", "3 pad 0x10000\n", "x Z down\n", "3 Z down extra\n"}) {
        std::vector<FrameKey> ignored;
        EXPECT_FALSE(ParseInputScript(text, &ignored, &error)) << text;
    }
}

// Skips the BIOS, chooses the login and enters "AAA".
const char* const kLoginAaa =
    "3 Z down\n5 Z up\n30 Z down\n32 Z up\n170 Z down\n172 Z up\n175 Z down\n177 Z up\n180 Z down\n182 Z "
    "up\n";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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
    // streams in *out, or standard error apart in *err.
    int RunTool(const std::string& args, std::string* out, std::string* err = nullptr,
                const fs::path& where = {}, const std::string& program = VUMI_RUN_PATH) {
        const fs::path errors = dir / "stderr.txt";
        const std::string command = "cd '" + (where.empty() ? dir : where).string() +
                                    "' && ASAN_OPTIONS=detect_leaks=1 timeout -s KILL 300 '" + program +
                                    "' " + args + (err ? " 2>'" + errors.string() + "'" : " 2>&1");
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
};

TEST_F(VumiRunTest, MissingScoreFileEndsWithMinusOneAfterItsMessageAndWritesNothing) {
    fs::remove(dir / "data" / "score.dat");
    std::string out;
    EXPECT_EQ(RunTool("--frames 50", &out), 255);
    EXPECT_NE(out.find("message: [ZORVEK/MALTHEN] 初期化に失敗しました。\n再インストールして下さい。"),
              std::string::npos)
        << out;
    EXPECT_FALSE(fs::exists(dir / "Config.inf"));
    EXPECT_FALSE(fs::exists(dir / "data" / "score.dat"));
}

TEST_F(VumiRunTest, MissingMainArchiveEndsWithMinusOneAfterItsMessage) {
    fs::remove(dir / "bmp" / "vumi_main.dar");
    std::string out;
    EXPECT_EQ(RunTool("--frames 50", &out), 255);
    EXPECT_NE(out.find("DARファイルがありません。[vumi_main.DAR]"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "Config.inf"));
}

TEST_F(VumiRunTest, MissingTitleArchiveEndsWithMinusOneAfterItsMessage) {
    fs::remove(dir / "bmp" / "vumi_title.dar");
    std::string out;
    EXPECT_EQ(RunTool("--frames 50", &out), 255);
    EXPECT_NE(out.find("DARファイルがありません。[vumi_title.DAR]"), std::string::npos) << out;
}

// Standard output is the run's data: the boxes the game shows are told on standard error.
TEST_F(VumiRunTest, MessagesGoToStandardErrorNeverAmongTheData) {
    // A missing blend table is told in a box, and the game plays on.
    fs::remove(dir / "rop");
    fs::create_directory(dir / "rop");
    for (const auto& entry : fs::directory_iterator(source / "rop"))
        if (entry.path().filename() != "10.ROP")
            fs::create_symlink(entry.path(), dir / "rop" / entry.path().filename());
    std::string out, err;
    ASSERT_EQ(RunTool("--frames 20 --hash-every 10", &out, &err), 0) << err;
    EXPECT_NE(err.find("message: [Orlix Error] "), std::string::npos) << err;
    std::istringstream lines(out);
    std::vector<std::string> frames;
    for (std::string line; std::getline(lines, line);) frames.push_back(line.substr(0, line.find(' ', 5)));
    EXPECT_EQ(frames, (std::vector<std::string>{"hash 10", "hash 20"})) << out;
    // A start that fails says so on standard error alone.
    fs::remove(dir / "bmp" / "vumi_main.dar");
    EXPECT_EQ(RunTool("--frames 20 --hash-every 10", &out, &err), 255);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("DARファイルがありません。[vumi_main.DAR]"), std::string::npos) << err;
}

// Started where there is no game data (the repository's root, say), the runner plays in the game
// folder beside it, and the paths of its command line stay where it was started.
TEST_F(VumiRunTest, FromAFolderWithoutGameDataItPlaysInTheRunFolderBesideIt) {
    const fs::path build = dir / "build";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(build / "run");
    fs::create_directory(elsewhere);
    MakeGameFolder(build / "run");
    fs::copy_file(VUMI_RUN_PATH, build / "vumi-run");
    std::string here, there, err;
    ASSERT_EQ(RunTool("--frames 40 --seed 3 --hash-every 20", &here), 0) << here;
    ASSERT_EQ(RunTool("--frames 40 --seed 3 --hash-every 20 --png-every 40 shots", &there, &err, elsewhere,
                      (build / "vumi-run").string()),
              0)
        << err;
    EXPECT_EQ(there, here) << err;
    EXPECT_NE(err.find((build / "run").string()), std::string::npos) << "says where it plays: " << err;
    EXPECT_TRUE(fs::exists(elsewhere / "shots" / "frame_000040.png"));
    EXPECT_TRUE(fs::exists(build / "run" / "Config.inf"));
    EXPECT_FALSE(fs::exists(elsewhere / "Config.inf"));
}

// Without a frame count a run ends back at the title after the run it played, however that run
// ended: the pilot would log in again for ever. The idle title's demos are no run.
TEST_F(VumiRunTest, WithoutAFrameCountARunEndsAtTheTitleAfterIt) {
    struct Case {
        const char* what;
        const char* config;
        const char* keys;  // after the login's, when the run logs in by keys
        const char* args;
        const char* leaves;  // the line of the stage's end
    };
    const Case cases[] = {
        {"the pilot's first hit fills the gauge",
         "DIFFICULT=5\nDAMAGE=1000000\nMALTHENWAVE=1000\nCUBE=7500\nNETDOWN=2000\n", "",
         "--autopilot --start-stage 2", "stage 4 leaves "},
        {"a login by keys, then F9", "", "290 Z down\n292 Z up\n500 F9 down\n502 F9 up\n", "--input keys.txt",
         "stage 0 leaves "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "Config.inf") << c.config;
        std::ofstream(dir / "keys.txt") << kLoginAaa << c.keys;
        std::string out;
        ASSERT_EQ(RunTool(std::string(c.args) + " --stages --stats", &out), 0) << out;
        EXPECT_NE(out.find(c.leaves), std::string::npos) << out;
        const auto stats = Stats(out);
        EXPECT_EQ(stats.at("scene"), "title") << out;
    }
}

TEST_F(VumiRunTest, AKeyLineIsInPlaceForTheFrameItNames) {
    // Esc acts on its message, which the frame named by the line finds already handled: the run
    // ends after the frame before it.
    for (int frame : {2, 37, 50}) {
        std::ofstream(dir / "keys.txt") << frame << " Escape down\n";
        std::string out;
        ASSERT_EQ(RunTool("--frames 200 --input keys.txt --stats", &out), 0) << out;
        EXPECT_EQ(Stats(out).at("frames"), std::to_string(frame - 1)) << out;
    }
}

TEST_F(VumiRunTest, TerminationSignalsEndTheGameAsEscDoes) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove(dir / "Config.inf");
        fs::remove_all(dir / "shots");
        const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
        fs::last_write_time(dir / "data" / "score.dat", old);
        // Everything the child needs is made before the fork.
        std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=1"};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string folder = dir.string();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(folder.c_str()) == 0)
                execle(VUMI_RUN_PATH, "vumi-run", "--png-every", "100", "shots", static_cast<char*>(nullptr),
                       envp.data());
            _exit(127);
        }
        // A run without a frame count plays on until it is ended. A run that does not end within
        // a minute of its signal is stopped for good and fails.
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
            return ended || fs::exists(dir / "shots" / "frame_000200.png");
        });
        if (!playing || ended) {
            if (!ended) kill(pid, SIGKILL), waitpid(pid, &status, 0);
            FAIL() << "the game does not play";
        }
        ASSERT_EQ(kill(pid, signal), 0);
        if (!waitFor([&] { return waitpid(pid, &status, WNOHANG) != 0; })) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the game goes on after the signal";
        }
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(fs::exists(dir / "Config.inf"));
        EXPECT_GT(fs::last_write_time(dir / "data" / "score.dat"), old) << "the scores are written";
    }
}

TEST_F(VumiRunTest, HelpPrintsTheUsageAndSucceeds) {
    std::string out;
    EXPECT_EQ(RunTool("--help", &out), 0);
    EXPECT_EQ(out, RunUsage());
    EXPECT_EQ(out.find("bad argument"), std::string::npos) << out;
}

TEST_F(VumiRunTest, SameSeedShowsTheSameFramesAndStatsReportTheTitle) {
    std::string first;
    std::string second;
    ASSERT_EQ(RunTool("--frames 120 --seed 9 --hash-every 40 --stats", &first), 0) << first;
    ASSERT_EQ(RunTool("--frames 120 --seed 9 --hash-every 40 --stats", &second), 0) << second;
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("hash 120 "), std::string::npos);
    const auto stats = Stats(first);
    EXPECT_EQ(stats.at("frames"), "120");
    EXPECT_EQ(stats.at("scene"), "title");
    EXPECT_EQ(stats.at("state"), "1");
    EXPECT_TRUE(fs::exists(dir / "Config.inf")) << "the run ends as a quit does";
}

TEST_F(VumiRunTest, ScriptedLoginAndSelectionStartOrigin) {
    // Hold Z to skip the BIOS, choose the login, enter "AAA", pick Vidoz-Oder and VovizerOrod.
    std::ofstream(dir / "keys.txt")
        << kLoginAaa << "280 pad 0x02\n282 pad 0\n284 pad 0x08\n286 pad 0\n290 pad 0x10\n292 pad 0\n";
    std::string out;
    ASSERT_EQ(RunTool("--frames 420 --input keys.txt --stats", &out), 0) << out;
    const auto stats = Stats(out);
    EXPECT_EQ(stats.at("scene"), "stage") << out;
    EXPECT_EQ(stats.at("stage"), "0");
    EXPECT_EQ(stats.at("ship"), "1");
    EXPECT_EQ(stats.at("weapon"), "1");
    EXPECT_EQ(stats.at("login"), "AAA");
}

TEST_F(VumiRunTest, StartStageContinuesThereThroughRelogin) {
    // The same keys as a login: the menu stands on relogin, so the run starts at the given stage.
    std::ofstream(dir / "keys.txt") << kLoginAaa << "290 pad 0x10\n292 pad 0\n";
    struct Case {
        const char* index;
        const char* code;
    };
    for (const Case& c : {Case{"1", "2"}, Case{"3", "6"}}) {
        std::string out;
        ASSERT_EQ(
            RunTool(std::string("--frames 420 --input keys.txt --stats --start-stage ") + c.index, &out), 0)
            << out;
        const auto stats = Stats(out);
        EXPECT_EQ(stats.at("scene"), "stage") << out;
        EXPECT_EQ(stats.at("stage"), c.code) << c.index;
    }
}

TEST_F(VumiRunTest, PicturesEveryKFramesIntoAFolderItMakes) {
    std::string out;
    ASSERT_EQ(RunTool("--frames 30 --png-every 10 shots", &out), 0) << out;
    for (const char* name : {"frame_000010.png", "frame_000020.png", "frame_000030.png"})
        EXPECT_TRUE(fs::exists(dir / "shots" / name)) << name;
}

// Skips the BIOS, chooses "MSLConfiguration" and lets the menu open (it takes keys from frame 130).
const char* const kOpenMenu =
    "3 Z down\n5 Z up\n40 Down down\n42 Down up\n44 Down down\n46 Down up\n"
    "54 Z down\n56 Z up\n";

TEST_F(VumiRunTest, MenuFromTheTitleSetsTheDifficultyAndClosingStoresItForTheQuit) {
    // No settings file: the difficulty starts at 1. Two steps right, up to Return, Z, and Esc in
    // the title that follows.
    std::ofstream(dir / "keys.txt") << kOpenMenu
                                    << "140 Right down\n142 Right up\n150 Right down\n152 Right up\n"
                                       "160 Up down\n162 Up up\n170 Z down\n172 Z up\n260 Escape down\n";
    std::string out;
    ASSERT_EQ(RunTool("--frames 400 --input keys.txt --stats", &out), 0) << out;
    EXPECT_EQ(Stats(out).at("scene"), "title") << out;
    const std::string config = ReadText(dir / "Config.inf");
    EXPECT_NE(config.find("DIFFICULT=3\n"), std::string::npos) << config;
    EXPECT_NE(config.find("DAMAGE=100000\n"), std::string::npos) << config;
}

TEST_F(VumiRunTest, MenuVisitWithoutTouchingTheDifficultyKeepsACustomOne) {
    std::ofstream(dir / "Config.inf") << "DIFFICULT=5\nDAMAGE=4321\nMALTHENWAVE=321\nCUBE=21\nNETDOWN=1\n";
    // The cursor rests on DIFFICULT for thirty frames before it goes up to Return.
    std::ofstream(dir / "keys.txt") << kOpenMenu
                                    << "160 Up down\n162 Up up\n170 X down\n172 X up\n"
                                       "260 Escape down\n";
    std::string out;
    ASSERT_EQ(RunTool("--frames 400 --input keys.txt --stats", &out), 0) << out;
    const std::string config = ReadText(dir / "Config.inf");
    for (const char* line :
         {"DIFFICULT=5\n", "DAMAGE=4321\n", "MALTHENWAVE=321\n", "CUBE=21\n", "NETDOWN=1\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line << config;
}

}  // namespace
