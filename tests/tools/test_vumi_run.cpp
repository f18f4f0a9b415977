// vumi-run: its command line and input files, and whole runs of the real game through it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/tools/vumi_run_fixture.h"
#include "tools/run_options.h"

namespace {

using namespace vumi_run_test;
using vumi_test::FolderListing;
using vumi_test::FolderNames;
using vumi_test::ReadFile;
namespace fs = std::filesystem;

TEST(RunOptionsTest, CommandLinesAndTheirValues) {
    RunOptions o;
    std::string error;
    const char* good[] = {"vumi-run",      "--frames", "300",         "--seed",      "09",
                          "--input",       "keys.txt", "--png-every", "5",           "out",
                          "--hash-every",  "007",      "--stats",     "--autopilot", "--record-demo",
                          "--start-stage", "6",        "--timing",    "--stages",    "--save-folder",
                          "kept"};
    ASSERT_TRUE(ParseRunOptions(static_cast<int>(std::size(good)), good, &o, &error)) << error;
    EXPECT_EQ(o.frames, 300);
    EXPECT_EQ(o.seed, 9u) << "decimal, leading zeros and all";
    EXPECT_EQ(o.inputPath, "keys.txt");
    EXPECT_EQ(o.pngEvery, 5);
    EXPECT_EQ(o.pngDir, "out");
    EXPECT_EQ(o.hashEvery, 7);
    EXPECT_TRUE(o.stats && o.autopilot && o.recordDemo && o.timing && o.stages);
    EXPECT_EQ(o.startStage, 6);
    EXPECT_EQ(o.saveFolder, "kept");
    EXPECT_FALSE(o.touch);
    // The touch goal flies the pilot too.
    const char* touch[] = {"vumi-run", "--autopilot-touch"};
    RunOptions t;
    ASSERT_TRUE(ParseRunOptions(2, touch, &t, &error)) << error;
    EXPECT_TRUE(t.autopilot && t.touch);
    // The bounds themselves are taken.
    const std::string largest = std::to_string(kRunMaxFrames);
    const char* bounds[] = {"vumi-run", "--frames", largest.c_str(), "--seed", "4294967295", "--seed", "0"};
    RunOptions edges;
    ASSERT_TRUE(ParseRunOptions(static_cast<int>(std::size(bounds)), bounds, &edges, &error)) << error;
    EXPECT_EQ(edges.frames, kRunMaxFrames);
    EXPECT_EQ(edges.seed, 0u);
    // Each refusal is one line that names the option and says what it takes.
    struct Bad {
        std::vector<const char*> args;
        const char* says;
    };
    const std::string beyond = std::to_string(kRunMaxFrames + 1);
    const Bad bad[] = {
        {{"--frames"}, "--frames takes a decimal number from 1 to 80000000"},
        {{"--frames", "-3"}, "--frames takes a decimal number from 1 to 80000000, not \"-3\""},
        {{"--frames", "3x"}, "--frames takes"},
        {{"--frames", "0x10"}, "--frames takes"},
        {{"--frames", "0"}, "--frames takes"},
        {{"--frames", "+5"}, "--frames takes"},
        {{"--frames", " 5"}, "--frames takes"},
        {{"--frames", beyond.c_str()}, "--frames takes"},
        {{"--frames", "99999999999999999999"}, "not \"99999999999999999999\""},
        {{"--png-every", "5"}, "--png-every takes a number and a folder"},
        {{"--png-every", "0", "d"}, "--png-every takes a decimal number from 1 to"},
        {{"--png-every", "0x5", "d"}, "--png-every takes"},
        {{"--hash-every", "0"}, "--hash-every takes a decimal number from 1 to"},
        {{"--colour"}, "unknown option \"--colour\""},
        {{"--seed", "4294967296"}, "--seed takes a decimal number from 0 to 4294967295"},
        {{"--seed", "0x10"}, "--seed takes"},
        {{"--seed", "-1"}, "--seed takes"},
        {{"--input"}, "--input takes a file"},
        {{"--start-stage"}, "--start-stage takes a stage index: 0, 1, 2, 3, 4 or 6"},
        {{"--start-stage", "5"}, "--start-stage takes a stage index"},  // no stage has index 5
        {{"--start-stage", "7"}, "--start-stage takes"},
        {{"--start-stage", "-1"}, "--start-stage takes"},
        {{"--save-folder"}, "--save-folder takes a folder"},
        {{"--save-folder", ""}, "--save-folder takes a folder"},
        // Its recording would go with the run's memory.
        {{"--record-demo", "--frames", "5"}, "--record-demo takes a --save-folder"},
    };
    for (const Bad& b : bad) {
        std::vector<const char*> args = {"vumi-run"};
        args.insert(args.end(), b.args.begin(), b.args.end());
        RunOptions ignored;
        error.clear();
        SCOPED_TRACE(b.args[0] + std::string(b.args.size() > 1 ? std::string(" ") + b.args[1] : ""));
        EXPECT_FALSE(ParseRunOptions(static_cast<int>(args.size()), args.data(), &ignored, &error));
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// True when the text is what a terminal shows as it is: printable ASCII only.
bool Printable(const std::string& text) {
    for (const char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// A refusal shows what it was given with its control bytes escaped, so that it cannot drive the
// terminal: a value, an unknown option, the input's path.
TEST(RunOptionsTest, ControlBytesInARefusedArgumentAreShownEscaped) {
    struct Case {
        std::vector<const char*> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--frames", "\x1b[2J"}, "--frames takes a decimal number from 1 to 80000000, not \"\\x1b[2J\""},
        {{"--seed", "7\a"}, "--seed takes a decimal number from 0 to 4294967295, not \"7\\x07\""},
        {{"--hash-every", "\x9b"}, "not \"\\x9b\""},
        {{"--png-every", "\r5", "d"}, "not \"\\x0d5\""},
        {{"--start-stage", "\x1b]0;x\a"}, "not \"\\x1b]0;x\\x07\""},
        {{"--\x1b]0;title\a"}, "unknown option \"--\\x1b]0;title\\x07\""},
        {{"--co\\lour"}, "unknown option \"--co\\\\lour\""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> args = {"vumi-run"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunOptions ignored;
        std::string error;
        SCOPED_TRACE(c.says);
        EXPECT_FALSE(ParseRunOptions(static_cast<int>(args.size()), args.data(), &ignored, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(Printable(error)) << error;
    }
}

// Each line of the help up to the blank one names an option the command line takes, with its
// arguments, and says what it does; every option is there. After it come the keys of input files
// and how a run without a frame count ends.
TEST(RunOptionsTest, HelpHasALineForEachOptionAndNamesTheKeys) {
    const std::string usage = RunUsage();
    std::istringstream lines(usage);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("usage: vumi-run", 0), 0u) << line;
    std::vector<std::string> options;
    while (std::getline(lines, line) && !line.empty()) {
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
        if (args[1] == "--record-demo") args.insert(args.end(), {"--save-folder", "x"});
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        RunOptions o;
        std::string error;
        EXPECT_TRUE(ParseRunOptions(static_cast<int>(argv.size()), argv.data(), &o, &error)) << error;
    }
    for (const char* option :
         {"--frames", "--seed", "--input", "--png-every", "--hash-every", "--stats", "--stages", "--timing",
          "--autopilot", "--autopilot-touch", "--record-demo", "--start-stage", "--save-folder", "--help"})
        EXPECT_EQ(std::count(options.begin(), options.end(), option), 1) << option;
    // The bounds it names are the ones the runner holds to.
    EXPECT_NE(usage.find("1 to " + std::to_string(kRunMaxFrames) + ","), std::string::npos) << usage;
    EXPECT_NE(usage.find("at most " + std::to_string(kRunLargestInput >> 20) + " MiB"), std::string::npos)
        << usage;
    std::string keys;
    ASSERT_TRUE(std::getline(lines, keys));
    for (const char* name : {"A-Z", "0-9", "F1-F12", "Left", "Escape", "Return", "Space", "Back"})
        EXPECT_NE(keys.find(name), std::string::npos) << name << " in " << keys;
    std::string ending;
    ASSERT_TRUE(std::getline(lines, ending));
    EXPECT_NE(ending.find("without --frames"), std::string::npos) << ending;
    EXPECT_NE(ending.find(std::to_string(kRunWaitFrames) + " frames"), std::string::npos) << ending;
}

// A key name the runner takes is one the headless back end plays, and none other: a name the
// back end refused would throw the whole script away once the run had started.
TEST(RunOptionsTest, KeyNamesAreThoseTheHeadlessBackEndPlays) {
    std::vector<std::string> names = {"Left",   "right",    "UP",    "Down",  "Escape",  "esc",
                                      "Return", "Enter",    "Space", "Shift", "Control", "Tab",
                                      "Back",   "Snapshot", "f1",    "F12"};
    for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string(1, c));
    for (char c = 'a'; c <= 'z'; ++c) names.push_back(std::string(1, c));
    for (char c = '0'; c <= '9'; ++c) names.push_back(std::string(1, c));
    for (int f = 1; f <= 12; ++f) names.push_back("F" + std::to_string(f));
    for (const std::string& name : names) {
        EXPECT_TRUE(IsRunKeyName(name)) << name;
        std::string error;
        EXPECT_TRUE(plat::headless::LoadKeyScript("100 " + name + " down\n", &error))
            << name << ": " << error;
        plat::headless::ClearKeyScript();
    }
    for (const char* name : {"foo", "F0", "F13", "F01", "F1x", "65", "0x41", "Z1", "pad", "Escape2", "ä"})
        EXPECT_FALSE(IsRunKeyName(name)) << name;
}

TEST(RunOptionsTest, InputFilesOfKeysAndPadWords) {
    std::vector<FrameKey> keys;
    std::string error;
    ASSERT_TRUE(ParseInputScript(
        "# skip the BIOS\n3 Z down\n5 z up\n\n10 pad 17\n12 pad 020 # right, Z\n20 pad 0\n", &keys, &error))
        << error;
    const std::vector<std::string> expected = {"3 Z down", "5 z up",        "10 Up down",  "10 Z down",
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
    // The furthest frame a line may name is within that reach.
    std::vector<FrameKey> far;
    ASSERT_TRUE(ParseInputScript(std::to_string(kRunMaxFrames) + " Z down\n", &far, &error)) << error;
    EXPECT_NE(KeyScriptFor(far, 0xFFFFFF00u), "");
    // A refusal names the line and what it may hold.
    struct Bad {
        std::string text;
        const char* says;
    };
    const Bad bad[] = {
        {"0 Z down\n", "line 1: the frame is a decimal number from 1 to 80000000, not \"0\""},
        {"x Z down\n", "line 1: the frame is"},
        {"0x10 Z down\n", "line 1: the frame is"},
        {std::to_string(kRunMaxFrames + 1) + " Z down\n", "line 1: the frame is"},
        {"99999999999999999999 Z down\n", "line 1: the frame is"},
        {"3 Z sideways\n", "line 1: a key goes \"down\" or \"up\", not \"sideways\""},
        {"3 Z down\n10 foo down\n", "line 2: no key is called \"foo\"; the keys: A-Z, 0-9, F1-F12, Left,"},
        {"3 F13 down\n", "line 1: no key is called \"F13\""},
        {"3 65 down\n", "line 1: no key is called \"65\""},
        {"3 pad 0x10\n", "line 1: a pad word is a decimal number from 0 to 127, not \"0x10\""},
        {"3 pad 128\n", "line 1: a pad word is"},
        {"3 pad -1\n", "line 1: a pad word is"},
        {"# fine\n3 Z down extra\n", "line 2: expected \"<frame> <key> down|up\" or \"<frame> pad <word>\""},
        {"3 Z\n", "line 1: expected"},
    };
    for (const Bad& b : bad) {
        std::vector<FrameKey> ignored;
        error.clear();
        EXPECT_FALSE(ParseInputScript(b.text, &ignored, &error)) << b.text;
        EXPECT_EQ(error.rfind(b.says, 0), 0u) << b.text << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Skips the BIOS, chooses the login and enters "AAA".
const char* const kLoginAaa =
    "3 Z down\n5 Z up\n30 Z down\n32 Z up\n170 Z down\n172 Z up\n175 Z down\n177 Z up\n180 Z down\n182 Z "
    "up\n";

TEST_F(VumiRunTest, MissingScoreFileEndsWithMinusOneAfterItsMessageAndWritesNothing) {
    fs::remove(dir / "data" / "score.dat");
    std::string out;
    EXPECT_EQ(RunTool("--frames 50 --save-folder save", &out), 255);
    EXPECT_NE(out.find("message: [ZORVEK/MALTHEN] 初期化に失敗しました。\n再インストールして下さい。"),
              std::string::npos)
        << out;
    EXPECT_EQ(FolderNames(dir / "save"), std::vector<std::string>{}) << "nothing written";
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

// Started where there is no game data (the repository's root, say), the runner plays the game
// folder beside it and writes none of it, however the run ends; the paths of its command line stay
// where it was started.
TEST_F(VumiRunTest, FromAFolderWithoutGameDataItPlaysTheRunFolderBesideItAndWritesNoneOfIt) {
    const fs::path build = dir / "build";
    const fs::path run = build / "run";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(build);
    fs::create_directory(elsewhere);
    // The player's folder holds real files, so that a write through a link would show.
    fs::copy(source, run, fs::copy_options::recursive);
    std::ofstream(run / "Config.inf") << "DIFFICULT=3\nBGM=0\n";
    fs::copy_file(VUMI_RUN_PATH, build / "vumi-run");
    struct Case {
        const char* what;
        const char* args;
        int exit;
        const char* written;  // a file the run wrote in its save folder, "" when none
    };
    const Case cases[] = {
        {"frames and pictures, settings and scores written at the quit",
         "--frames 40 --seed 3 --hash-every 20 --png-every 40 shots", 0, ""},
        {"the pilot recording a demo",
         "--autopilot --record-demo --start-stage 0 --frames 500 --save-folder rec", 0, "rec/data/Demo0.rep"},
        {"a start that fails on a missing score file", "--frames 40", 255, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.exit == 255) fs::remove(run / "data" / "score.dat");
        const auto before = FolderListing(run);
        std::string out, err;
        ASSERT_EQ(RunTool(c.args, &out, &err, elsewhere, (build / "vumi-run").string()), c.exit) << err;
        EXPECT_EQ(FolderListing(run), before);
        if (*c.written) {
            EXPECT_TRUE(fs::is_regular_file(elsewhere / c.written));
        }
        EXPECT_FALSE(fs::exists(elsewhere / "Config.inf"));
        EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{}) << "nothing in the temporary folder";
    }
    // The pictures are those of a run in that game folder, and land where the run was started.
    std::string here, there;
    fs::copy_file(source / "data" / "score.dat", run / "data" / "score.dat");
    std::ofstream(dir / "Config.inf") << "DIFFICULT=3\nBGM=0\n";
    ASSERT_EQ(RunTool("--frames 40 --seed 3 --hash-every 20", &here), 0) << here;
    ASSERT_EQ(RunTool("--frames 40 --seed 3 --hash-every 20", &there, nullptr, elsewhere,
                      (build / "vumi-run").string()),
              0);
    EXPECT_EQ(there, here);
    EXPECT_TRUE(fs::exists(elsewhere / "shots" / "frame_000040.png"));
}

// A folder with some of the game's data folders but not all is no game folder to play in: the
// run says which are missing and plays nothing, whether it is the folder the run was started in
// or, started without game data, the run/ beside the program.
TEST_F(VumiRunTest, AFolderWithOnlySomeOfTheGameDataIsNamedAndNotPlayed) {
    const fs::path build = dir / "build";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(build);
    fs::create_directory(elsewhere);
    fs::copy_file(VUMI_RUN_PATH, build / "vumi-run");
    struct Case {
        const char* what;
        fs::path partial;  // made with data/ and bmp/ only
        fs::path where;    // where the run starts
    };
    const Case cases[] = {
        {"the folder it starts in", dir / "partial", dir / "partial"},
        {"the run folder beside it, started without game data", build / "run", elsewhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directory(c.partial);
        fs::create_directory(c.partial / "data");
        fs::create_directory_symlink(source / "bmp", c.partial / "bmp");
        std::string out, err;
        EXPECT_EQ(RunTool("--frames 40", &out, &err, c.where, (build / "vumi-run").string()), 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "vumi-run: " + c.partial.string() +
                           " holds only some of the game's data: no rop, se, bgm\n");
        for (const fs::path& folder : {c.partial, c.where}) EXPECT_FALSE(fs::exists(folder / "Config.inf"));
        EXPECT_TRUE(fs::is_empty(c.partial / "data"));
    }
}

// A bad number or input line is refused with one line before anything runs.
TEST_F(VumiRunTest, ABadNumberOrInputLineIsRefusedBeforeTheRun) {
    struct Case {
        const char* args;
        const char* keys;
        const char* says;
    };
    const Case cases[] = {
        {"--frames 40 --input keys.txt --png-every 10 shots", "3 Z down\n10 foo down\n",
         "vumi-run: keys.txt: line 2: no key is called \"foo\"; the keys: A-Z, 0-9, F1-F12, "},
        {"--frames 40 --input keys.txt", "10 pad 0x10\n", "vumi-run: keys.txt: line 1: a pad word is"},
        {"--frames 0x10 --png-every 10 shots", "", "vumi-run: --frames takes a decimal number from 1 to "},
        {"--frames 0", "", "vumi-run: --frames takes a decimal number from 1 to "},
        {"--seed 99999999999999999999", "", "vumi-run: --seed takes a decimal number from 0 to 4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::ofstream(dir / "keys.txt") << c.keys;
        std::string out, err;
        EXPECT_EQ(RunTool(c.args, &out, &err), 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(fs::exists(dir / "Config.inf")) << "the game did not start";
        EXPECT_FALSE(fs::exists(dir / "shots"));
    }
}

// --frames counts the frames of the game's clock, paused ones too: the pause draws nothing.
TEST_F(VumiRunTest, APausedRunReachesItsFrameCount) {
    std::ofstream(dir / "keys.txt") << "100 F1 down\n102 F1 up\n";
    std::string out;
    ASSERT_EQ(RunTool("--frames 300 --input keys.txt --hash-every 50 --stats", &out, nullptr, {},
                      VUMI_RUN_PATH, 120),
              0)
        << out;
    EXPECT_EQ(Stats(out).at("frames"), "300") << out;
    EXPECT_EQ(Stats(out).at("scene"), "title") << out;
    // Frames 100 to 300 are paused: only those before the pause are drawn.
    EXPECT_NE(out.find("hash 50 "), std::string::npos) << out;
    EXPECT_EQ(out.find("hash 100 "), std::string::npos) << out;
    // Released again, the game draws on, its frames numbered by the clock.
    std::ofstream(dir / "keys.txt") << "100 F1 down\n102 F1 up\n200 F1 down\n202 F1 up\n";
    ASSERT_EQ(RunTool("--frames 300 --input keys.txt --hash-every 50 --stats", &out, nullptr, {},
                      VUMI_RUN_PATH, 120),
              0)
        << out;
    EXPECT_EQ(Stats(out).at("frames"), "300") << out;
    EXPECT_NE(out.find("hash 250 "), std::string::npos) << out;
    EXPECT_EQ(out.find("hash 150 "), std::string::npos) << out;
}

// Without --frames, a run whose input is spent ends once the game has waited a while for a key:
// at the login, in a pause, at the idle title.
TEST_F(VumiRunTest, WithoutAFrameCountASpentInputEndsWhenTheGameHasWaitedForAKey) {
    struct Case {
        const char* what;
        const char* keys;
        int64_t lastKey;  // the frame that sees the input's last key
        const char* scene;
    };
    const Case cases[] = {
        {"a login of two letters",
         "3 Z down\n5 Z up\n30 Z down\n32 Z up\n170 Z down\n172 Z up\n175 Z down\n177 Z up\n", 177, "login"},
        {"a pause that is never released", "100 F1 down\n102 F1 up\n", 102, "title"},
        {"no keys at all", "", 1, "demo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "keys.txt") << c.keys;
        std::string out;
        ASSERT_EQ(RunTool("--input keys.txt --stats", &out, nullptr, {}, VUMI_RUN_PATH, 120), 0) << out;
        const auto stats = Stats(out);
        EXPECT_EQ(stats.at("frames"), std::to_string(c.lastKey + kRunWaitFrames - 1)) << out;
        EXPECT_EQ(stats.at("scene"), c.scene) << out;
    }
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
    const fs::path save = dir / "save";
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(save);
        fs::remove_all(dir / "shots");
        fs::create_directories(save / "data");
        fs::copy_file(dir / "data" / "score.dat", save / "data" / "score.dat");
        const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
        fs::last_write_time(save / "data" / "score.dat", old);
        ASSERT_EQ(PlayAndSignal(dir, VUMI_RUN_PATH, dir / "stderr.txt", signal, environment, {},
                                {"--save-folder", save.string()}),
                  0)
            << ReadFile(dir / "stderr.txt");
        EXPECT_TRUE(fs::exists(save / "Config.inf"));
        EXPECT_GT(fs::last_write_time(save / "data" / "score.dat"), old) << "the scores are written";
        EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{});
    }
}

TEST_F(VumiRunTest, HelpPrintsTheUsageAndSucceeds) {
    std::string out;
    EXPECT_EQ(RunTool("--help", &out), 0);
    EXPECT_EQ(out, RunUsage());
    EXPECT_EQ(out.find("bad argument"), std::string::npos) << out;
}

// Standard output that takes nothing more (a full disk) is said once, with its reason, and the run
// ends in failure: whether it fails during the run (a hash a frame) or only at its end.
TEST_F(VumiRunTest, AFullStandardOutputIsSaidAndEndsTheRunInFailure) {
    for (const char* args : {"--frames 400 --hash-every 1 --stats", "--frames 40 --stats", "--help"}) {
        SCOPED_TRACE(args);
        std::string out, err;
        EXPECT_EQ(RunTool(std::string(args) + " > /dev/full", &out, &err), 1) << err;
        EXPECT_EQ(err, "vumi-run: standard output: No space left on device\n");
    }
}

TEST_F(VumiRunTest, SameSeedShowsTheSameFramesAndStatsReportTheTitle) {
    std::string first;
    std::string second;
    ASSERT_EQ(RunTool("--frames 120 --seed 9 --hash-every 40 --stats --save-folder save", &first), 0)
        << first;
    ASSERT_EQ(RunTool("--frames 120 --seed 9 --hash-every 40 --stats", &second), 0) << second;
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("hash 120 "), std::string::npos);
    const auto stats = Stats(first);
    EXPECT_EQ(stats.at("frames"), "120");
    EXPECT_EQ(stats.at("scene"), "title");
    EXPECT_EQ(stats.at("state"), "1");
    EXPECT_TRUE(fs::exists(dir / "save" / "Config.inf")) << "the run ends as a quit does";
}

TEST_F(VumiRunTest, ScriptedLoginAndSelectionStartOrigin) {
    // Hold Z to skip the BIOS, choose the login, enter "AAA", pick Vidoz-Oder and VovizerOrod.
    std::ofstream(dir / "keys.txt") << kLoginAaa
                                    << "280 pad 2\n282 pad 0\n284 pad 8\n286 pad 0\n290 pad 16\n292 pad 0\n";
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
    std::ofstream(dir / "keys.txt") << kLoginAaa << "290 pad 16\n292 pad 0\n";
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
    ASSERT_EQ(RunTool("--frames 400 --input keys.txt --stats --save-folder save", &out), 0) << out;
    EXPECT_EQ(Stats(out).at("scene"), "title") << out;
    const std::string config = ReadFile(dir / "save" / "Config.inf");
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
    ASSERT_EQ(RunTool("--frames 400 --input keys.txt --stats --save-folder save", &out), 0) << out;
    const std::string config = ReadFile(dir / "save" / "Config.inf");
    for (const char* line :
         {"DIFFICULT=5\n", "DAMAGE=4321\n", "MALTHENWAVE=321\n", "CUBE=21\n", "NETDOWN=1\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line << config;
}

}  // namespace
