// vumi-run's folders: it reads the game folder (the one it starts in, else the run/ beside it) and
// writes nothing on disk but what its command names. What the game writes is an overlay of the game
// folder, kept in memory, or in the folder --save-folder names, which is read first and keeps it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/refused_calls.h"
#include "tests/tools/vumi_run_fixture.h"

namespace {

using vumi_run_test::PlayAndSignal;
using vumi_test::FolderListing;
using vumi_test::FolderNames;
using vumi_test::ReadFile;
namespace fs = std::filesystem;

// A build of its own: the program beside a run/ of real files (a write through a link would
// show), a folder without game data to start it in, and a temporary folder of the test's own.
class VumiRunFolderTest : public vumi_run_test::VumiRunTest {
protected:
    void SetUp() override {
        VumiRunTest::SetUp();
        if (HasFatalFailure()) return;
        build = dir / "build";
        run = build / "run";
        elsewhere = dir / "elsewhere";
        program = build / "vumi-run";
        for (const fs::path& folder : {build, elsewhere}) fs::create_directories(folder);
        fs::copy(source, run, fs::copy_options::recursive);
        fs::copy_file(VUMI_RUN_PATH, program);
    }

    // The program started elsewhere, playing the run/ beside it.
    int RunElsewhere(const std::string& args, std::string* out, std::string* err,
                     const std::string& instead = {}) {
        return RunTool(args, out, err, elsewhere, instead.empty() ? program.string() : instead);
    }

    fs::path build, run, elsewhere;
    fs::path program;
};

// The width of a PNG file, from its header.
uint32_t PngWidth(const fs::path& path) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 24) return 0;
    uint32_t width = 0;
    for (int i = 16; i < 20; ++i) width = width << 8 | static_cast<uint8_t>(bytes[i]);
    return width;
}

// Every entry but those under `left` (the folder a command names for its pictures).
std::map<std::string, std::string> StateBut(const fs::path& folder, const std::string& left) {
    std::map<std::string, std::string> state = FolderListing(folder);
    for (auto it = state.begin(); it != state.end();)
        it = it->first == left || it->first.rfind(left + "/", 0) == 0 ? state.erase(it) : std::next(it);
    return state;
}

// The README's example, in a game folder holding a played ranking and a player's settings, changes
// nothing there but the folder of pictures it names: started in the game folder, and started
// outside any (the build's run/ beside the program). The run plays with those settings.
TEST_F(VumiRunFolderTest, TheReadmeExampleChangesNothingOfThePlayersButThePicturesItNames) {
    // A ranking played by a run of its own: the pilot's first hit fills the gauge.
    const fs::path played = dir / "played";
    fs::create_directory(played);
    std::ofstream(played / "Config.inf")
        << "DIFFICULT=5\nDAMAGE=1000000\nMALTHENWAVE=1000\nCUBE=7500\nNETDOWN=2000\n";
    std::string out, err;
    ASSERT_EQ(RunTool("--autopilot --start-stage 2 --save-folder '" + played.string() + "'", &out, &err, run,
                      program.string()),
              0)
        << err;
    ASSERT_NE(ReadFile(played / "data" / "score.dat"), ReadFile(run / "data" / "score.dat"))
        << "a played ranking";
    fs::copy_file(played / "data" / "score.dat", run / "data" / "score.dat",
                  fs::copy_options::overwrite_existing);
    std::ofstream(run / "Config.inf") << "SCREENMODE=0\nDIFFICULT=2\n";
    struct Case {
        const char* what;
        fs::path where;
        fs::path shots;
    };
    const Case cases[] = {
        {"cd run && ../vumi-run ...", run, run / "shots"},
        {"started outside any game folder", elsewhere, elsewhere / "shots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made first, so that the folder holding it keeps its time too.
        fs::create_directories(c.shots);
        const auto before = StateBut(run, "shots");
        const auto startBefore = StateBut(c.where, "shots");
        ASSERT_EQ(RunTool("--autopilot --start-stage 2 --png-every 40 shots --frames 1600 --stats", &out,
                          &err, c.where, program.string()),
                  0)
            << err;
        EXPECT_EQ(Stats(out)["stage"], "4") << "the pilot plays Mirage: " << out;
        EXPECT_EQ(StateBut(run, "shots"), before);
        EXPECT_EQ(StateBut(c.where, "shots"), startBefore);
        EXPECT_EQ(PngWidth(c.shots / "frame_001600.png"), 240u)
            << "in the window mode of the player's settings";
        EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{}) << "nothing in the temporary folder";
    }
}

// A run without a save folder that is ended, however, in the middle of play leaves the temporary
// folder, the game folder and the folder it started in as they were: what the game wrote was only
// ever in the run's memory. A closed pipe, the end signals (which end it as a quit, whose settings
// the game writes), and a kill on the spot.
TEST_F(VumiRunFolderTest, ARunEndedHoweverInTheMiddleOfPlayLeavesEveryFolderAsItWas) {
    std::ofstream(run / "Config.inf") << "SCREENMODE=0\nDIFFICULT=2\n";
    fs::create_directories(elsewhere / "shots");
    const auto before = FolderListing(run);
    const auto tmpBefore = FolderListing(tmp);
    const auto startBefore = StateBut(elsewhere, "shots");
    {
        SCOPED_TRACE("a closed pipe: vumi-run --frames 4000 --hash-every 1 | head -1");
        std::string out, ignored;
        ASSERT_EQ(RunElsewhere("--frames 4000 --hash-every 1 2>/dev/null | head -1", &out, &ignored), 0);
        EXPECT_EQ(out.rfind("hash 1 ", 0), 0u) << out;
    }
    struct Case {
        int signal;
        int exit;  // -2: ended by the signal itself
    };
    const Case cases[] = {{SIGTERM, 0},  {SIGINT, 0},   {SIGHUP, 0},
                          {SIGKILL, -2}, {SIGQUIT, -2}, {SIGUSR1, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        // The pictures go, their folder stays: the folder the run starts in keeps its time.
        for (const auto& shot : fs::directory_iterator(elsewhere / "shots")) fs::remove(shot.path());
        const fs::path errors = dir / "signal-stderr.txt";
        ASSERT_EQ(PlayAndSignal(elsewhere, program.c_str(), errors, c.signal, environment), c.exit)
            << ReadFile(errors);
        EXPECT_EQ(FolderListing(run), before);
        EXPECT_EQ(FolderListing(tmp), tmpBefore);
        EXPECT_EQ(StateBut(elsewhere, "shots"), startBefore);
    }
}

// Runs side by side on one game folder, fifty at once: none is refused (a run takes neither the
// game's single-instance lock nor the game folder's), each plays, and nothing is left anywhere.
TEST_F(VumiRunFolderTest, FiftyRunsAtOnceOnOneGameFolderAllPlayAndLeaveNothing) {
    std::ofstream(run / "Config.inf") << "SCREENMODE=0\n";
    const auto before = FolderListing(run);
    const auto startBefore = FolderListing(elsewhere);
    constexpr int kRuns = 50;
    std::vector<std::unique_ptr<vumi_test::Child>> runs;
    for (int i = 0; i < kRuns; ++i) {
        std::vector<std::string> set = {"ASAN_OPTIONS=detect_leaks=1"};
        set.insert(set.end(), environment.begin(), environment.end());
        const std::string errors = (dir / ("run-" + std::to_string(i) + ".err")).string();
        runs.push_back(std::make_unique<vumi_test::Child>(
            vumi_test::StartProgram(program.c_str(), {"vumi-run", "--frames", "40", "--stats"},
                                    elsewhere.string(), set, {}, errors)));
    }
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(runs[i]->Ends());
        EXPECT_TRUE(WIFEXITED(runs[i]->status) && WEXITSTATUS(runs[i]->status) == 0)
            << ReadFile(dir / ("run-" + std::to_string(i) + ".err"));
        EXPECT_EQ(ReadFile(dir / ("run-" + std::to_string(i) + ".err")), "") << "no box, no message";
        fs::remove(dir / ("run-" + std::to_string(i) + ".err"));
    }
    EXPECT_EQ(FolderListing(run), before);
    EXPECT_EQ(FolderListing(elsewhere), startBefore);
    EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{});
}

// With few descriptors to spare a run may fail, but it leaves nothing anywhere either way.
TEST_F(VumiRunFolderTest, ARunShortOfDescriptorsLeavesNothing) {
    const auto before = FolderListing(run);
    const auto startBefore = FolderListing(elsewhere);
    for (const int limit : {4, 6, 8, 12, 20}) {
        SCOPED_TRACE(limit);
        const fs::path limited = dir / "limited.sh";
        std::ofstream(limited) << "#!/bin/sh\nexec prlimit --nofile=" << limit << " '" << program.string()
                               << "' \"$@\"\n";
        fs::permissions(limited, fs::perms::owner_all);
        std::string out, err;
        RunTool("--frames 5", &out, &err, elsewhere, limited.string());
        fs::remove(limited);
        EXPECT_EQ(FolderListing(run), before);
        EXPECT_EQ(FolderListing(elsewhere), startBefore);
        EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{});
    }
}

// Started with descriptors 0, 1 and 2 closed, into a save folder where modes cannot be changed (so
// that the run has a line to say on standard error, besides the hashes on standard output), a run
// saves the same files as one started as usual: nothing it says lands in a file it saves.
TEST_F(VumiRunFolderTest, ARunStartedWithItsStandardDescriptorsClosedSavesWhatAnyRunSaves) {
    const std::vector<std::string> args = {"vumi-run", "--autopilot",  "--record-demo", "--start-stage",
                                           "0",        "--frames",     "500",           "--hash-every",
                                           "1",        "--save-folder"};
    std::map<std::string, std::string> saved[2];
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "descriptors closed" : "as usual");
        const fs::path save = elsewhere / (closed ? "closed" : "usual");
        fs::create_directories(save / "data");
        // Files the run saves over, with modes its saves cannot keep.
        fs::copy_file(run / "data" / "score.dat", save / "data" / "score.dat");
        std::ofstream(save / "Config.inf") << "";
        for (const char* name : {"Config.inf", "data/score.dat"}) chmod((save / name).c_str(), 0666);
        std::vector<std::string> words = args;
        words.push_back(save.string());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const std::string where = elsewhere.string(), path = program.string();
        const pid_t pid = fork();
        if (pid == 0) {
            if (!vumi_test::RefuseModeChanges() || chdir(where.c_str()) != 0) _exit(126);
            if (closed) {
                for (int fd = 0; fd <= 2; ++fd) close(fd);
            } else {
                const int null = open("/dev/null", O_RDWR);
                if (null < 0 || dup2(null, 1) != 1 || dup2(null, 2) != 2) _exit(126);
            }
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        vumi_test::Child child(pid);
        ASSERT_TRUE(child.Ends());
        EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status;
        for (const char* name : {"Config.inf", "data/score.dat", "data/Demo0.rep"})
            saved[closed][name] = ReadFile(save / name);
        EXPECT_FALSE(saved[closed]["data/score.dat"].empty());
    }
    EXPECT_TRUE(saved[0] == saved[1]) << "a saved file differs from a usual run's";
}

// A folder --save-folder names is an overlay of the game folder: what the game writes lands there,
// laid out as in the game folder and written as the game saves (a fresh file renamed into place,
// so a link planted at a name is replaced, never written through); a run reads its files first;
// nothing is copied into it at the start, nothing in it is ever removed, and a second run on it is
// refused while the first plays.
TEST_F(VumiRunFolderTest, ASaveFolderIsAnOverlayThatTakesWhatTheGameWritesAndKeepsWhatItHolds) {
    std::ofstream(run / "Config.inf") << "SCREENMODE=0\nDIFFICULT=2\n";
    const auto before = FolderListing(run);
    const fs::path save = elsewhere / "save";
    const fs::path outside = dir / "outside.txt";
    std::ofstream(outside) << "not the game's";
    struct Case {
        const char* what;
        std::function<void()> make;  // the save folder before the run
        const char* args;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"the game's writes land there, nothing is copied in", [&] {}, "--frames 40 --png-every 40 shots",
         [&] {
             EXPECT_NE(ReadFile(save / "Config.inf").find("DIFFICULT=2\n"), std::string::npos)
                 << "written by the game at its quit, from the settings it read in the game folder";
             EXPECT_TRUE(fs::is_regular_file(save / "data" / "score.dat"));
             EXPECT_EQ(PngWidth(elsewhere / "shots" / "frame_000040.png"), 240u);
         }},
        {"its own files are read first", [&] { std::ofstream(save / "Config.inf") << "SCREENMODE=1\n"; },
         "--frames 40 --png-every 40 shots",
         [&] { EXPECT_EQ(PngWidth(elsewhere / "shots" / "frame_000040.png"), 640u); }},
        {"a recorded demo, in the data folder as the game names it", [&] {},
         "--autopilot --record-demo --start-stage 0 --frames 500",
         [&] { EXPECT_GT(fs::file_size(save / "data" / "Demo0.rep"), 4u); }},
        {"a ranking played goes to its data folder, whatever its case",
         [&] {
             fs::create_directories(save / "DATA");
             std::ofstream(save / "Config.inf")
                 << "DIFFICULT=5\nDAMAGE=1000000\nMALTHENWAVE=1000\nCUBE=7500\nNETDOWN=2000\n";
         },
         "--autopilot --start-stage 2",
         [&] {
             EXPECT_TRUE(fs::is_regular_file(save / "DATA" / "score.dat"));
             EXPECT_FALSE(fs::exists(save / "data"));
         }},
        {"nothing in it is removed",
         [&] {
             fs::create_directories(save / "data");
             std::ofstream(save / "notes.txt") << "mine";
             std::ofstream(save / "data" / "Stage9.ves") << "mine too";
             std::ofstream(save / "Config.inf.tmp") << "not a leftover of ours";
         },
         "--frames 40",
         [&] {
             EXPECT_EQ(ReadFile(save / "notes.txt"), "mine");
             EXPECT_EQ(ReadFile(save / "data" / "Stage9.ves"), "mine too");
             EXPECT_EQ(ReadFile(save / "Config.inf.tmp"), "not a leftover of ours");
             EXPECT_TRUE(fs::is_regular_file(save / "Config.inf"));
         }},
        {"a link planted at a file's name is replaced, not written through",
         [&] { fs::create_symlink(outside, save / "Config.inf"); }, "--frames 40",
         [&] {
             EXPECT_EQ(ReadFile(outside), "not the game's");
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(save / "Config.inf")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(save);
        fs::remove_all(elsewhere / "shots");
        fs::create_directories(save);
        c.make();
        std::string out, err;
        ASSERT_EQ(RunElsewhere(std::string(c.args) + " --save-folder save", &out, &err), 0) << err;
        c.check();
        EXPECT_EQ(FolderListing(run), before);
        EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{});
    }
    // A second run on one save folder is refused while the first plays; one elsewhere is not.
    fs::remove_all(save);
    fs::remove_all(elsewhere / "shots");
    std::string out, err, other;
    int second = -1, beside = -1;
    const fs::path errors = dir / "live-stderr.txt";
    ASSERT_EQ(PlayAndSignal(elsewhere, program.c_str(), errors, SIGTERM, environment,
                            [&] {
                                second = RunElsewhere("--frames 40 --save-folder save", &out, &err);
                                beside = RunElsewhere("--frames 40 --save-folder other", &other, &other);
                            },
                            {"--save-folder", "save"}),
              0)
        << ReadFile(errors);
    EXPECT_EQ(second, 2) << err;
    EXPECT_EQ(
        err.rfind("vumi-run: " + (elsewhere / "save").string() + ": another run plays with this save folder",
                  0),
        0u)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(beside, 0) << other;
    EXPECT_EQ(FolderListing(run), before);
    // A save folder that cannot be one is refused with one line.
    std::ofstream(elsewhere / "a-file") << "x";
    ASSERT_EQ(RunElsewhere("--frames 40 --save-folder a-file", &out, &err), 2);
    EXPECT_EQ(err.rfind("vumi-run: " + (elsewhere / "a-file").string() + ": ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// A save folder that can be written but not read cannot be locked against a second run: the run
// is refused in one line that names it, and writes nothing.
TEST_F(VumiRunFolderTest, ASaveFolderWhoseLockCannotBeTakenIsRefusedInOneLine) {
    const fs::path save = elsewhere / "save";
    fs::create_directories(save);
    // The superuser reads any folder: the run goes as an ordinary user, who can reach the build.
    std::string instead, before;
    if (geteuid() == 0) {
        if (std::system("setpriv --version > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "run as root, who reads any folder, and setpriv (util-linux) is missing to run "
                            "as another user: install util-linux, or run the suite as an ordinary user";
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(tmp, fs::perms::all);
        instead = "setpriv";
        before = "--reuid=65534 --regid=65534 --clear-groups '" + program.string() + "' ";
    }
    fs::permissions(save, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                              fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec);
    std::string out, err;
    EXPECT_EQ(RunElsewhere(before + "--frames 40 --save-folder save", &out, &err, instead), 2) << err;
    EXPECT_EQ(err.rfind("vumi-run: " + save.string() + ": its lock cannot be taken", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    fs::permissions(save, fs::perms::owner_all);
    EXPECT_EQ(FolderNames(save), std::vector<std::string>{});
}

// Whether this account can have a file system of its own: a mount namespace (a user namespace
// too for an ordinary account). The unshare flags that give one; empty when none can be had.
std::string MountNamespaceFlags() {
    const char* flags = geteuid() == 0 ? "-m" : "-Urm";
    const std::string probe =
        std::string("unshare ") + flags + " sh -c 'mount -t tmpfs none /mnt' 2>/dev/null";
    return std::system(probe.c_str()) == 0 ? flags : "";
}

// Why a test that needs a mount namespace for `what` is skipped, and how to let it run.
std::string NoMountNamespace(const char* what) {
    return std::string("no mount namespace can be made here for ") + what +
           " (unshare -Urm, or -m as root, is refused): allow user namespaces "
           "(sysctl kernel.unprivileged_userns_clone=1; a container must allow unshare too), or run "
           "the suite as root";
}

// A run whose writes fail ends with a status that says so, each failure naming its file and the
// reason, then one line of the run's; nothing of the user's in the save folder is touched.
TEST_F(VumiRunFolderTest, ARunWhoseWritesFailSaysWhichAndWhyAndEndsInFailure) {
    const fs::path save = elsewhere / "save";
    // In a mount namespace of its own the run's save folder is a file system that is full.
    const fs::path full = dir / "full.sh";
    std::ofstream(full) << "set -e\nmount -t tmpfs -o size=64k vumi-full \"$1\"\n"
                        << "cat /dev/zero > \"$1/filler\" 2> /dev/null || true\nshift\nexec \"$@\"\n";
    const std::string flags = MountNamespaceFlags();
    struct Case {
        const char* what;
        std::function<void()> make;  // the save folder before the run
        std::string program;         // in place of the runner ("" for it)
        std::string before;          // words before its own
        const char* error;
    };
    const std::string recording = "--autopilot --record-demo --start-stage 0 --frames 500 --save-folder save";
    const Case cases[] = {
        {"a plain file stands for the data folder", [&] { std::ofstream(save / "data") << "not a folder"; },
         "", "", "Not a directory"},
        {"a full file system", [] {}, "unshare",
         flags + " sh '" + full.string() + "' save '" + program.string() + "' ", "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(save);
        fs::create_directories(save);
        // The last case: the ones before it are played.
        if (!c.program.empty() && flags.empty())
            GTEST_SKIP() << NoMountNamespace("a file system of its own to fill");
        c.make();
        std::ofstream(save / "Config.inf.tmp") << "the user's";
        std::string out, err;
        const int status = RunElsewhere(c.before + recording, &out, &err, c.program);
        EXPECT_NE(status, 0) << err;
        EXPECT_NE(err.find(std::string("data/Demo0.rep: ") + c.error + "\n"), std::string::npos) << err;
        EXPECT_NE(err.find(std::string("data/score.dat: ") + c.error + "\n"), std::string::npos) << err;
        // The run's own line is the last.
        const size_t last = err.rfind("vumi-run: ");
        ASSERT_NE(last, std::string::npos) << err;
        EXPECT_NE(err.find(" of the game failed; the first: ", last), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin() + static_cast<long>(last), err.end(), '\n'), 1) << err;
        // Beside the full file system, which went with its namespace.
        EXPECT_EQ(ReadFile(save / "Config.inf.tmp"), "the user's");
    }
}

// A second run on a save folder is refused with the holder's pid even where the kernel's table of
// locks did not show it at the first look: a holder that has let go by then leaves the folder to
// the run, one that still holds it is looked for again. The table the run reads is a FIFO (in a
// mount namespace of its own) that this test answers look by look, the test itself the holder.
TEST_F(VumiRunFolderTest, ASecondRunIsRefusedWithTheHoldersPidOrPlaysWhenTheHolderLetGo) {
    const std::string flags = MountNamespaceFlags();
    if (flags.empty()) GTEST_SKIP() << NoMountNamespace("a table of locks of its own");
    const fs::path save = elsewhere / "save";
    const fs::path table = dir / "locks";
    ASSERT_EQ(mkfifo(table.c_str(), 0600), 0) << std::strerror(errno);
    const fs::path locks = dir / "locks.sh";
    std::ofstream(locks) << "set -e\nmount --bind \"$1\" /proc/locks\nshift\nexec \"$@\"\n";
    // The next look at the table, answered with `text` after `first`; false when the run ended
    // without one.
    const auto answer = [&](vumi_test::Child& run, const std::string& text,
                            const std::function<void()>& first) {
        int fd = -1;
        vumi_test::WaitUntil([&] {
            fd = open(table.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return fd >= 0 || run.Exited();
        });
        if (fd < 0) return false;
        first();
        fcntl(fd, F_SETFL, 0);
        const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        return written;
    };
    struct Case {
        const char* what;
        bool letGo;  // the holder lets go after the first look
        int exit;
    };
    const Case cases[] = {{"the holder let go after the first look", true, 0},
                          {"the holder holds on after the first look", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(save);
        fs::create_directories(save);
        int held = open(save.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0) << std::strerror(errno);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
        std::vector<std::string> set = {"ASAN_OPTIONS=detect_leaks=1"};
        set.insert(set.end(), environment.begin(), environment.end());
        const fs::path errors = dir / "second-stderr.txt";
        vumi_test::Child run(vumi_test::StartProgram(
            "/bin/sh",
            {"sh", "-c", "exec unshare " + flags + " sh \"$@\"", "sh", locks.string(), table.string(),
             program.string(), "--frames", "40", "--save-folder", "save"},
            elsewhere.string(), set, {}, errors.string()));
        // At the first look the holder is not in the table, and one that lets go does so then.
        EXPECT_TRUE(answer(run, "", [&] {
            if (c.letGo) {
                close(held);
                held = -1;
            }
        }));
        if (!c.letGo) {
            EXPECT_TRUE(answer(run, ReadFile("/proc/locks"), [] {})) << "looked again";
        }
        const bool ended = run.Ends();
        if (held >= 0) close(held);
        ASSERT_TRUE(ended);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == c.exit) << ReadFile(errors);
        if (c.exit == 0) {
            EXPECT_EQ(ReadFile(errors), "");
            EXPECT_TRUE(fs::is_regular_file(save / "Config.inf")) << "played with the folder";
        } else {
            EXPECT_EQ(ReadFile(errors), "vumi-run: " + save.string() +
                                            ": another run plays with this save folder (process " +
                                            std::to_string(getpid()) + ")\n");
        }
    }
}

// Whether these bytes are a whole PNG file: its signature, then chunks that end in IEND at its end.
bool WholePng(const std::string& bytes) {
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        uint32_t length = 0;
        for (size_t i = at; i < at + 4; ++i) length = length << 8 | static_cast<uint8_t>(bytes[i]);
        const size_t next = at + 12 + length;
        if (next > bytes.size()) return false;
        if (bytes.compare(at + 4, 4, "IEND") == 0) return next == bytes.size();
        at = next;
    }
    return false;
}

// The run's frames are written as a save is: each whole or absent, a link at a frame's name
// replaced and its target untouched. A frame that cannot be written is named with its reason and
// ends the run, in failure: on a full file system (the pictures' folder a small one, in a mount
// namespace of its own) and where a file may grow only so far.
TEST_F(VumiRunFolderTest, FramesAreWholeOrAbsentAndOneThatCannotBeWrittenEndsTheRunInFailure) {
    // Room for the first frame or few (from 2 to 20 KB each, a page or more on tmpfs), not for 400.
    constexpr const char* kFullFolderBytes = "64k";
    constexpr int kFileGrowsTo = 16000;
    const fs::path shots = elsewhere / "shots";
    const fs::path kept = dir / "kept";  // the full file system's frames, copied out of its namespace
    const fs::path outside = dir / "outside.png";
    const fs::path full = dir / "full.sh";
    std::ofstream(full) << "set -e\nmount -t tmpfs -o size=" << kFullFolderBytes << " vumi-full \"$1\"\n"
                        << "shots=$1 kept=$2\nshift 2\nstatus=0\n\"$@\" || status=$?\n"
                        << "cp -a \"$shots/.\" \"$kept\"\nexit $status\n";
    const fs::path limited = dir / "limited.sh";
    std::ofstream(limited) << "trap '' XFSZ\nexec prlimit --fsize=" << kFileGrowsTo << " \"$@\"\n";
    const std::string flags = MountNamespaceFlags();
    struct Case {
        const char* what;
        std::function<void()> make;  // the pictures' folder before the run
        std::string program;         // in place of the runner ("" for it)
        std::string before;          // words before its own
        const char* args;
        const char* error;  // the reason a frame failed; "" for none
        fs::path frames;    // where the frames are looked at after the run
    };
    const Case cases[] = {
        {"a link at a frame's name", [&] { fs::create_symlink(outside, shots / "frame_000040.png"); }, "", "",
         "--frames 40 --png-every 20 shots", "", shots},
        {"a file may grow only so far", [] {}, "sh", "'" + limited.string() + "' '" + program.string() + "' ",
         "--frames 400 --png-every 1 shots", "File too large", shots},
        {"a full file system", [] {}, "unshare",
         flags + " sh '" + full.string() + "' shots '" + kept.string() + "' '" + program.string() + "' ",
         "--frames 400 --png-every 1 shots", "No space left on device", kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case: the ones before it are played.
        if (c.program == "unshare" && flags.empty())
            GTEST_SKIP() << NoMountNamespace("a file system of its own to fill");
        for (const fs::path& folder : {shots, kept}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        std::ofstream(outside) << "not a frame";
        c.make();
        std::string out, err;
        const int status = RunElsewhere(c.before + c.args, &out, &err, c.program);
        EXPECT_TRUE(ReadFile(outside) == "not a frame") << "the link's target is written through";
        if (!*c.error) {
            EXPECT_EQ(status, 0) << err;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shots / "frame_000040.png")));
        } else {
            EXPECT_EQ(status, 1) << err;
            const size_t named = err.find(".png: " + std::string(c.error) + "\n");
            EXPECT_NE(named, std::string::npos) << err;
            EXPECT_NE(err.find("vumi-run: frame ", named), std::string::npos) << err;
            EXPECT_NE(err.find(" could not be written (" + std::string(c.error) + "): the run ends\n", named),
                      std::string::npos)
                << err;
            EXPECT_EQ(err.find(" of the game failed"), std::string::npos) << "a frame is none of the game's";
            // The run ended at the first frame that failed.
            EXPECT_LT(std::count(err.begin(), err.end(), '\n'), 4) << err;
        }
        for (const std::string& name : FolderNames(c.frames)) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(WholePng(ReadFile(c.frames / name))) << fs::file_size(c.frames / name) << " bytes";
        }
    }
}

// Started with no game data where it starts and none beside the program, the run says so in one
// line and ends with status 2, writing nothing.
TEST_F(VumiRunFolderTest, WithNoGameDataAnywhereTheRunIsRefusedInOneLine) {
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"no run/ beside the program", [&] { fs::remove_all(run); }},
        {"an empty run/ beside the program", [&] { fs::create_directory(run); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(run);
        c.make();
        const auto before = FolderListing(elsewhere);
        std::string out, err;
        EXPECT_EQ(RunElsewhere("--frames 40 --png-every 10 shots", &out, &err), 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "vumi-run: no game data in " + elsewhere.string() + " nor in " + run.string() + "\n");
        EXPECT_EQ(FolderListing(elsewhere), before) << "not even the folder for pictures";
        EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{});
    }
}

// The game's data folders are found as the game finds its files, whatever their case, in the folder
// the run starts in and in the run/ beside the program; a folder with only some is refused.
TEST_F(VumiRunFolderTest, TheGameDataFoldersAreFoundAsTheGameFindsThem) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> renamed;
        bool beside;  // the run/ beside the program, started elsewhere
        bool dataIsAFile;
        int exit;
        const char* says;  // the end of standard error
    };
    const Case cases[] = {
        {"Data with a capital", {{"data", "Data"}}, false, false, 0, ""},
        {"all five in capitals",
         {{"bmp", "BMP"}, {"rop", "ROP"}, {"se", "SE"}, {"bgm", "BGM"}, {"data", "DATA"}},
         false,
         false,
         0,
         ""},
        {"run/ beside it in capitals",
         {{"bmp", "Bmp"}, {"rop", "ROP"}, {"se", "sE"}, {"bgm", "BGM"}, {"data", "DATA"}},
         true,
         false,
         0,
         ""},
        {"a file called data", {}, false, true, 2, " holds only some of the game's data: no data\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path game = c.beside ? run : dir / ("game" + std::to_string(++n));
        if (!c.beside) {
            fs::create_directory(game);
            vumi_test::MakeGameFolder(game, source);
        }
        for (const auto& [from, to] : c.renamed) fs::rename(game / from, game / to);
        if (c.dataIsAFile) {
            fs::remove_all(game / "data");
            std::ofstream(game / "data") << "not a folder";
        }
        const auto before = FolderListing(game);
        std::string out, err;
        EXPECT_EQ(
            RunTool("--frames 40 --hash-every 40", &out, &err, c.beside ? elsewhere : game, program.string()),
            c.exit)
            << err;
        if (*c.says)
            EXPECT_EQ(err, "vumi-run: " + game.string() + c.says);
        else
            EXPECT_EQ(err, "");
        if (c.exit == 0) {
            EXPECT_NE(out.find("hash 40 "), std::string::npos) << out;
        }
        EXPECT_EQ(FolderListing(game), before);
        EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{});
    }
}

}  // namespace
