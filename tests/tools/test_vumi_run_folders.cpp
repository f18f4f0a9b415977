// vumi-run's folders: it reads the game folder (the one it starts in, else the run/ beside it) and
// writes none of it; what the game writes goes to the run's own folder, or to the folder the
// command names, which stays. The run's own folder holds a few files that whatever removes it
// removes by name, never entering a link or a mount, and only once its run has certainly ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/vumi_run_fixture.h"
#include "tools/run_folder.h"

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
    int RunElsewhere(const std::string& args, std::string* out, std::string* err) {
        return RunTool(args, out, err, elsewhere, program.string());
    }

    // The output of a shell script run as root in a mount namespace of its own, so that what it
    // mounts goes with it.
    static std::string InItsOwnMounts(const fs::path& script, int* status) {
        const std::string command = "unshare --mount --propagation private sh '" + script.string() + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        if (!pipe) return out;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        *status = pclose(pipe);
        return out;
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
    ASSERT_NE(ReadFile(played / "score.dat"), ReadFile(run / "data" / "score.dat")) << "a played ranking";
    fs::copy_file(played / "score.dat", run / "data" / "score.dat", fs::copy_options::overwrite_existing);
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
        EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{}) << "the run's own folder is gone";
    }
}

// A folder the command names takes what the game writes and stays: it starts with the game
// folder's settings and scores where it has none, and one it has is its own.
TEST_F(VumiRunFolderTest, ANamedSaveFolderStartsWithThePlayersFilesTakesWhatTheGameWritesAndStays) {
    std::ofstream(run / "Config.inf") << "SCREENMODE=0\nDIFFICULT=2\n";
    const auto before = FolderListing(run);
    const fs::path save = elsewhere / "save";
    std::string out, err;
    ASSERT_EQ(RunElsewhere("--frames 40 --png-every 40 shots --save-folder save", &out, &err), 0) << err;
    EXPECT_EQ(PngWidth(elsewhere / "shots" / "frame_000040.png"), 240u);
    const std::string config = ReadFile(save / "Config.inf");
    EXPECT_NE(config.find("DIFFICULT=2\n"), std::string::npos) << config;
    EXPECT_TRUE(fs::is_regular_file(save / "score.dat"));
    // Its own settings are the ones played with.
    std::ofstream(save / "Config.inf") << "SCREENMODE=1\n";
    ASSERT_EQ(RunElsewhere("--frames 40 --png-every 40 shots --save-folder save", &out, &err), 0) << err;
    EXPECT_EQ(PngWidth(elsewhere / "shots" / "frame_000040.png"), 640u);
    // A recorded demo goes there too.
    ASSERT_EQ(
        RunElsewhere("--autopilot --record-demo --start-stage 0 --frames 500 --save-folder save", &out, &err),
        0)
        << err;
    EXPECT_GT(fs::file_size(save / "Demo0.rep"), 4u);
    EXPECT_EQ(FolderListing(run), before);
    EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{});
    // A save folder that cannot be one is refused with one line.
    std::ofstream(elsewhere / "a-file") << "x";
    ASSERT_EQ(RunElsewhere("--frames 40 --save-folder a-file", &out, &err), 2);
    EXPECT_EQ(err.rfind("vumi-run: " + (elsewhere / "a-file").string() + ": ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{});
}

// A run ended by a closed pipe or an end signal ends as a quit and removes its folder; one killed
// on the spot (SIGKILL, or a signal the game does not take) leaves it to the next run, which
// removes it; the folder of a run that still plays stays.
TEST_F(VumiRunFolderTest, ARunsFolderGoesAtItsEndOrWithTheNextRunOnceItHasCertainlyEnded) {
    const auto before = FolderListing(run);
    {
        SCOPED_TRACE("a closed pipe: vumi-run --frames 4000 --hash-every 1 | head -1");
        std::string out, ignored;
        ASSERT_EQ(RunElsewhere("--frames 4000 --hash-every 1 2>/dev/null | head -1", &out, &ignored), 0);
        EXPECT_EQ(out.rfind("hash 1 ", 0), 0u) << out;
        EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{});
    }
    struct Case {
        int signal;
        int exit;
        bool left;  // the folder is left to the next run
    };
    const Case cases[] = {{SIGTERM, 0, false}, {SIGINT, 0, false},  {SIGHUP, 0, false},
                          {SIGKILL, -2, true}, {SIGQUIT, -2, true}, {SIGUSR1, -2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        fs::remove_all(elsewhere / "shots");
        const fs::path errors = dir / "signal-stderr.txt";
        ASSERT_EQ(PlayAndSignal(elsewhere, program.c_str(), errors, c.signal, environment), c.exit)
            << ReadFile(errors);
        EXPECT_EQ(FolderNames(tmp).size(), c.left ? 1u : 0u);
        std::string out, err;
        ASSERT_EQ(RunElsewhere("--frames 5", &out, &err), 0) << err;
        EXPECT_EQ(err, "");
        EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{}) << "the next run removes it";
        EXPECT_EQ(FolderListing(run), before);
    }
    // Another run while one plays: the live run keeps its folder, and removes it itself at its end.
    std::string out, err;
    int second = -1;
    const fs::path errors = dir / "live-stderr.txt";
    fs::remove_all(elsewhere / "shots");
    ASSERT_EQ(PlayAndSignal(elsewhere, program.c_str(), errors, SIGTERM, environment,
                            [&] {
                                const std::vector<std::string> live = FolderNames(tmp);
                                second = RunElsewhere("--frames 5", &out, &err);
                                EXPECT_EQ(live.size(), 1u);
                                EXPECT_EQ(FolderNames(tmp), live) << "the live run's folder is kept";
                            }),
              0)
        << ReadFile(errors);
    EXPECT_EQ(second, 0) << err;
    EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{});
    EXPECT_EQ(FolderListing(run), before);
}

// A relative TMPDIR is taken from the folder the run starts in, though it plays the run/ beside it.
TEST_F(VumiRunFolderTest, ARelativeTemporaryFolderIsTakenFromWhereTheRunStarts) {
    const auto before = FolderListing(run);
    for (const char* tmpdir : {"reltmp", "./reltmp/", "sub/../reltmp"}) {
        SCOPED_TRACE(tmpdir);
        fs::create_directories(elsewhere / "reltmp");
        fs::create_directories(elsewhere / "sub");
        UseTemporaryFolder(tmpdir);
        // Killed, so that its folder stays to be seen.
        const fs::path errors = dir / "kill-stderr.txt";
        fs::remove_all(elsewhere / "shots");
        ASSERT_EQ(PlayAndSignal(elsewhere, program.c_str(), errors, SIGKILL, environment), -2)
            << ReadFile(errors);
        EXPECT_EQ(FolderNames(elsewhere / "reltmp").size(), 1u);
        std::string out, err;
        ASSERT_EQ(RunElsewhere("--frames 40 --hash-every 40", &out, &err), 0) << err;
        EXPECT_NE(out.find("hash 40 "), std::string::npos) << out;
        EXPECT_EQ(FolderNames(elsewhere / "reltmp"), std::vector<std::string>{}) << "nothing left";
        EXPECT_EQ(FolderListing(run), before);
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

// --- what removes a run's folder ------------------------------------------------------------------

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The start time /proc gives a process, field 22 of its stat.
std::string StartOf(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::vector<std::string> f;
    for (std::string field; fields >> field;) f.push_back(field);
    return f.size() > 19 ? f[19] : "";
}

std::string PidNamespace() {
    return fs::read_symlink("/proc/self/ns/pid").string();
}

std::string Record(pid_t pid, const std::string& boot, const std::string& ns, const std::string& start) {
    return "pid " + std::to_string(pid) + "\nboot " + boot + "\npid-namespace " + ns + "\nstart " + start +
           "\n";
}

// The folder a run made in `temporary` in a child process that then ended on the spot.
fs::path DeadRunsFolder(const fs::path& temporary) {
    const auto before = FolderNames(temporary);
    const pid_t child = fork();
    if (child == 0) {
        RunFolder folder;
        std::string why;
        if (!folder.Make(temporary, &why)) _exit(1);
        std::ofstream(fs::path(folder.Path()) / "score.dat") << "scores";
        std::ofstream(fs::path(folder.Path()) / "Config.inf") << "DIFFICULT=1\n";
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    for (const std::string& name : FolderNames(temporary))
        if (std::find(before.begin(), before.end(), name) == before.end()) return temporary / name;
    return {};
}

// Whether another process may take the record lock of `file` (it may not while it is held).
bool LockIsFree(const fs::path& file) {
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(file.c_str(), O_RDWR);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        _exit(fd >= 0 && fcntl(fd, F_SETLK, &whole) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The sweep takes a folder only when it certainly is an ended run's: named as a run's, a folder of
// this user's holding only what a run's folder holds, its lock free and the process it records
// certainly gone, on this boot and in this pid namespace. A live run's folder stays though its
// lock be free (where locks do not reach), and so does the caller's own, whatever the order.
TEST_F(VumiRunFolderTest, TheSweepTakesOnlyTheFoldersOfRunsCertainlyEnded) {
    const std::string boot = Trimmed(ReadFile("/proc/sys/kernel/random/boot_id"));
    const std::string ns = PidNamespace();
    const pid_t parent = getppid();
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "score.dat") << "kept";
    struct Case {
        const char* what;
        std::function<fs::path()> make;  // the folder, in tmp
        bool removed;
    };
    auto dead = [&] { return DeadRunsFolder(tmp); };
    auto withRecord = [&](const std::string& record) {
        return [&, record] {
            const fs::path f = DeadRunsFolder(tmp);
            std::ofstream(f / "run.lock", std::ios::trunc) << record;
            return f;
        };
    };
    auto deadAnd = [&](std::function<void(const fs::path&)> change) {
        return [&, change] {
            const fs::path f = DeadRunsFolder(tmp);
            change(f);
            return f;
        };
    };
    auto renamed = [&](const char* name) {
        return [&, name] {
            const fs::path f = DeadRunsFolder(tmp);
            fs::rename(f, tmp / name);
            return tmp / name;
        };
    };
    const Case cases[] = {
        {"a run killed on the spot", dead, true},
        {"its process reused for another (a later start)", withRecord(Record(parent, boot, ns, "1")), true},
        {"its process still running, the lock free", withRecord(Record(parent, boot, ns, StartOf(parent))),
         false},
        {"a run of another boot or machine", withRecord(Record(999999, "another-boot", ns, "1")), false},
        {"a run of another pid namespace", withRecord(Record(999999, boot, "pid:[1]", "1")), false},
        {"a record that cannot be read", withRecord("pid x\n"), false},
        {"an empty record", withRecord(""), false},
        {"no lock file", deadAnd([](const fs::path& f) { fs::remove(f / "run.lock"); }), false},
        {"the lock file a link", deadAnd([&](const fs::path& f) {
             fs::rename(f / "run.lock", outside / "run.lock");
             fs::create_symlink(outside / "run.lock", f / "run.lock");
         }),
         false},
        {"the lock file a FIFO", deadAnd([](const fs::path& f) {
             fs::remove(f / "run.lock");
             mkfifo((f / "run.lock").c_str(), 0600);
         }),
         false},
        {"a file no run makes", deadAnd([](const fs::path& f) { std::ofstream(f / "notes.txt") << "mine"; }),
         false},
        {"a folder at a run's file name", deadAnd([](const fs::path& f) {
             fs::remove(f / "score.dat");
             fs::create_directory(f / "score.dat");
             std::ofstream(f / "score.dat" / "inside") << "kept";
         }),
         false},
        {"a link at a run's file name", deadAnd([&](const fs::path& f) {
             fs::remove(f / "score.dat");
             fs::create_symlink(outside / "score.dat", f / "score.dat");
         }),
         false},
        {"a link named as a run's folder",
         [&] {
             const fs::path f = DeadRunsFolder(dir);
             fs::create_directory_symlink(f, tmp / "vumi-run-Linked");
             return tmp / "vumi-run-Linked";
         },
         false},
        {"another account's folder", deadAnd([](const fs::path& f) {
             if (getuid() == 0) chown(f.c_str(), 65534, 65534);
         }),
         getuid() != 0},
        {"named unlike a run's (too short)", renamed("vumi-run-Ab"), false},
        {"named unlike a run's (too long)", renamed("vumi-run-Ended1x"), false},
        {"named unlike a run's (a sign)", renamed("vumi-run-Ende_d"), false},
    };
    std::vector<fs::path> made;
    for (const Case& c : cases) made.push_back(c.make());
    // The caller's own folder, made before the sweep: never taken, and its lock stays held.
    RunFolder own;
    std::string why;
    ASSERT_TRUE(own.Make(tmp, &why)) << why;
    const auto outsideBefore = FolderListing(outside);
    ASSERT_TRUE(SweepEndedRuns(tmp, &why)) << why;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_FALSE(made[i].empty());
        EXPECT_EQ(fs::symlink_status(made[i]).type() == fs::file_type::not_found, cases[i].removed)
            << made[i];
        if (!cases[i].removed && fs::is_directory(made[i])) {
            EXPECT_FALSE(fs::is_empty(made[i])) << "nothing taken out of a folder that stays";
        }
    }
    EXPECT_TRUE(fs::is_directory(own.Path()));
    EXPECT_FALSE(LockIsFree(fs::path(own.Path()) / "run.lock")) << "the caller's lock is still held";
    EXPECT_EQ(FolderListing(outside), outsideBefore) << "nothing followed out of a folder";
    // Removed at the end, by name.
    const fs::path ownPath = own.Path();
    own.Remove();
    EXPECT_FALSE(fs::exists(ownPath));
}

// A listing that fails fails: with too few descriptors left the sweep either removes the ended
// run's folder or says it could not look, and leaves no descriptor open behind it.
TEST_F(VumiRunFolderTest, ASweepThatCannotListSaysSoAndLeaksNothing) {
    auto openDescriptors = [] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++n;
        }
        return n - 1;  // the iterator's own
    };
    struct rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
    bool refused = false;
    for (int spare = 0; spare <= 6; ++spare) {
        SCOPED_TRACE(spare);
        const fs::path ended = DeadRunsFolder(tmp);
        ASSERT_FALSE(ended.empty());
        const int before = openDescriptors();
        // Every descriptor below a low limit taken but `spare` of them.
        int highest = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        struct rlimit low = was;
        low.rlim_cur = static_cast<rlim_t>(highest + 1 + spare);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> taken;
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
        for (int i = 0; i < spare && !taken.empty(); ++i) {
            close(taken.back());
            taken.pop_back();
        }
        std::string why;
        const bool swept = SweepEndedRuns(tmp, &why);
        for (const int fd : taken) close(fd);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &was), 0);
        EXPECT_EQ(openDescriptors(), before) << "no descriptor left open";
        if (swept) {
            EXPECT_FALSE(fs::exists(ended)) << "a sweep that succeeds took the ended run's folder";
        } else {
            refused = true;
            EXPECT_NE(why.find("Too many open files"), std::string::npos) << why;
            EXPECT_TRUE(fs::exists(ended));
        }
        ASSERT_TRUE(SweepEndedRuns(tmp, &why)) << why;
        EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{});
    }
    EXPECT_TRUE(refused) << "some of the limits left too few descriptors";
}

// A folder mounted into a run's folder, or over it, or a file over one of its files, is never
// entered, by a later run's sweep of a dead run's folder or by a live run's own removal at its
// end: everything in the mounted folders stays as it was.
TEST_F(VumiRunFolderTest, AMountInARunsFolderIsNeverEntered) {
    ASSERT_EQ(getuid(), 0u) << "mounts need root";
    // Three runs ended on the spot leave their folders.
    std::vector<fs::path> deadFolders;
    for (int i = 0; i < 3; ++i) deadFolders.push_back(DeadRunsFolder(tmp));
    ASSERT_FALSE(deadFolders[2].empty());
    // Folders of the same file system to mount, each looking like a run's folder.
    std::vector<fs::path> mounted;
    // The one mounted over a dead run's folder holds just what such a folder holds, an ended run's
    // record among it: only its mount tells it apart.
    for (const char* name : {"into-dead", "over-dead", "into-live"}) {
        const fs::path m = dir / "mounted" / name;
        fs::create_directories(m);
        fs::copy(deadFolders[0], m, fs::copy_options::recursive);
        if (std::string(name) != "over-dead") std::ofstream(m / "notes.txt") << "mine";
        mounted.push_back(m);
    }
    std::ofstream(dir / "mounted" / "file") << "a file of mine";
    std::map<fs::path, std::map<std::string, std::string>> before;
    for (const fs::path& m : mounted) before[m] = FolderListing(m);
    const auto fileBefore = FolderListing(dir / "mounted");
    const fs::path script = dir / "mounts.sh";
    std::ofstream(script)
        << "set -u\n"
        << "T='" << tmp.string() << "'; P='" << VUMI_RUN_PATH << "'; G='" << dir.string() << "'\n"
        << "mkdir '" << deadFolders[0].string() << "/sub'\n"
        << "mount --bind '" << mounted[0].string() << "' '" << deadFolders[0].string() << "/sub'\n"
        << "mount --bind '" << mounted[1].string() << "' '" << deadFolders[1].string() << "'\n"
        << "mount --bind '" << (dir / "mounted" / "file").string() << "' '" << deadFolders[2].string()
        << "/score.dat'\n"
        << "cd \"$G\" && TMPDIR=\"$T\" \"$P\" --frames 5 >/dev/null 2>sweep.err; echo sweep $?\n"
        << "rm -rf live-shots\n"
        << "TMPDIR=\"$T\" \"$P\" --frames 80000000 --png-every 100 live-shots 2>live.err &\n"
        << "pid=$!; i=0\n"
        << "while [ ! -e live-shots/frame_000200.png ] && [ $i -lt 12000 ]; do i=$((i+1)); sleep "
           "0.01; done\n"
        << "for f in \"$T\"/vumi-run-*; do case \" " << deadFolders[0].string() << " "
        << deadFolders[1].string() << " " << deadFolders[2].string()
        << " \" in *\" $f \"*) ;; *) live=$f ;; esac; done\n"
        << "mkdir \"$live/sub\" && mount --bind '" << mounted[2].string() << "' \"$live/sub\"\n"
        << "kill -TERM $pid; wait $pid; echo live $?\n";
    int status = -1;
    const std::string out = InItsOwnMounts(script, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "sweep 0\nlive 0\n") << out << ReadFile(dir / "sweep.err") << ReadFile(dir / "live.err");
    for (const fs::path& m : mounted) EXPECT_EQ(FolderListing(m), before[m]) << m;
    EXPECT_EQ(FolderListing(dir / "mounted"), fileBefore);
}

// Where record locks do not reach (two FUSE views of one folder, here bindfs), a live run's folder
// stays: the process it records still runs. On a FUSE temporary folder a run leaves nothing.
TEST_F(VumiRunFolderTest, WhereLocksDoNotReachALiveRunsFolderStays) {
    ASSERT_EQ(getuid(), 0u) << "FUSE mounts need root here";
    const fs::path view = dir / "view";
    fs::create_directory(view);
    const fs::path script = dir / "views.sh";
    std::ofstream(script)
        << "set -u\n"
        << "T='" << tmp.string() << "'; V='" << view.string() << "'; P='" << VUMI_RUN_PATH << "'\n"
        << "cd '" << dir.string() << "'\n"
        << "bindfs \"$T\" \"$V\" || exit 1\n"
        << "TMPDIR=\"$T\" \"$P\" --frames 80000000 --png-every 100 live-shots 2>live.err &\n"
        << "pid=$!; i=0\n"
        << "while [ ! -e live-shots/frame_000200.png ] && [ $i -lt 12000 ]; do i=$((i+1)); sleep "
           "0.01; done\n"
        << "TMPDIR=\"$V\" \"$P\" --frames 5 >/dev/null 2>other.err; echo other $?\n"
        << "echo folders $(ls -A \"$T\" | wc -l)\n"
        << "kill -TERM $pid; wait $pid; echo live $?\n"
        << "echo left $(ls -A \"$T\" | wc -l)\n"
        << "TMPDIR=\"$V\" \"$P\" --frames 5 >/dev/null 2>fuse.err; echo fuse $?\n"
        << "echo left $(ls -A \"$T\" | wc -l)\n"
        << "umount \"$V\"\n";
    int status = -1;
    const std::string out = InItsOwnMounts(script, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "other 0\nfolders 1\nlive 0\nleft 0\nfuse 0\nleft 0\n")
        << out << ReadFile(dir / "other.err") << ReadFile(dir / "fuse.err");
    EXPECT_EQ(ReadFile(dir / "live.err"), "") << "the live run played on with its files";
}

}  // namespace
