// vumi-run's own folders: the private copy of the game folder it plays in when started without
// game data, and the folder of its single-instance lock. However a run ends, what it made goes
// (at its end, or with the next run's sweep), the build's run/ stays as it was, and nothing else
// is touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/vumi_run_fixture.h"

namespace {

using vumi_run_test::FolderState;
using vumi_run_test::PlayAndSignal;
using vumi_run_test::PrivateCopyOf;
using vumi_run_test::ReadText;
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
        tmp = dir / "tmp";
        program = build / "vumi-run";
        for (const fs::path& folder : {build, elsewhere, tmp}) fs::create_directories(folder);
        fs::copy(source, run, fs::copy_options::recursive);
        fs::copy_file(VUMI_RUN_PATH, program);
        UseTemporaryFolder(tmp.string());
    }

    void UseTemporaryFolder(const std::string& folder) {
        runEnvironment = "TMPDIR='" + folder + "' ";
        environment = {"TMPDIR=" + folder};
    }

    // The program started elsewhere, playing in a copy of run/.
    int RunElsewhere(const std::string& args, std::string* out, std::string* err) {
        return RunTool(args, out, err, elsewhere, program.string());
    }

    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path build, run, elsewhere, tmp;
    fs::path program;
    std::vector<std::string> environment;  // for PlayAndSignal
};

// A run ended by a closed pipe, SIGQUIT or another signal that would end it on the spot ends as a
// quit and removes its folder: the copy, or the lock folder of a run in a game folder.
TEST_F(VumiRunFolderTest, ARunEndedByAClosedPipeOrASignalRemovesItsFolder) {
    const auto before = FolderState(run);
    {
        SCOPED_TRACE("a closed pipe: vumi-run --frames 4000 --hash-every 1 | head -1");
        const fs::path errors = dir / "pipe-stderr.txt";
        std::string out, ignored;
        ASSERT_EQ(RunElsewhere("--frames 4000 --hash-every 1 2>'" + errors.string() + "' | head -1", &out,
                               &ignored),
                  0);
        EXPECT_EQ(out.rfind("hash 1 ", 0), 0u) << out;
        EXPECT_NE(PrivateCopyOf(ReadText(errors)), fs::path()) << ReadText(errors);
        EXPECT_EQ(Names(tmp), std::vector<std::string>{});
        EXPECT_EQ(FolderState(run), before);
    }
    struct Case {
        int signal;
        fs::path where;
        bool copy;
    };
    const Case cases[] = {
        {SIGQUIT, elsewhere, true}, {SIGALRM, elsewhere, true}, {SIGUSR1, elsewhere, true},
        {SIGUSR2, elsewhere, true}, {SIGQUIT, dir, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.copy ? " in a copy" : " in a game folder"));
        fs::remove_all(c.where / "shots");
        const fs::path errors = dir / "signal-stderr.txt";
        ASSERT_EQ(
            PlayAndSignal(c.where, c.copy ? program.c_str() : VUMI_RUN_PATH, errors, c.signal, environment),
            0)
            << ReadText(errors);
        EXPECT_EQ(PrivateCopyOf(ReadText(errors)) != fs::path(), c.copy) << ReadText(errors);
        EXPECT_EQ(Names(tmp), std::vector<std::string>{}) << "nothing left";
        EXPECT_EQ(FolderState(run), before);
    }
}

// A run killed on the spot leaves its folder, and the next run removes it; the folder of a run
// that still plays stays.
TEST_F(VumiRunFolderTest, AKilledRunsFolderIsRemovedByTheNextRunAndALiveOnesIsKept) {
    const auto before = FolderState(run);
    struct Case {
        const char* what;
        fs::path where;
        std::string program;
    };
    const Case cases[] = {
        {"a copy", elsewhere, program.string()},
        {"the lock folder of a run in a game folder", dir, VUMI_RUN_PATH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(c.where / "shots");
        const fs::path errors = dir / "kill-stderr.txt";
        ASSERT_EQ(PlayAndSignal(c.where, c.program.c_str(), errors, SIGKILL, environment), -2)
            << ReadText(errors);
        ASSERT_EQ(Names(tmp).size(), 1u) << "the killed run's folder";
        std::string out, err;
        ASSERT_EQ(RunTool("--frames 5", &out, &err, c.where, c.program), 0) << err;
        EXPECT_EQ(Names(tmp), std::vector<std::string>{}) << err;
        EXPECT_EQ(FolderState(run), before);
    }
    // Another run while one plays: the live run keeps its folder, and removes it itself at its end.
    std::vector<std::string> whilePlaying;
    std::string out, err;
    int second = -1;
    const fs::path errors = dir / "live-stderr.txt";
    fs::remove_all(elsewhere / "shots");
    ASSERT_EQ(PlayAndSignal(elsewhere, program.c_str(), errors, SIGTERM, environment,
                            [&] {
                                const std::vector<std::string> live = Names(tmp);
                                second = RunElsewhere("--frames 5", &out, &err);
                                whilePlaying = Names(tmp);
                                EXPECT_EQ(live.size(), 1u);
                                EXPECT_EQ(whilePlaying, live) << "the live run's folder is kept";
                            }),
              0)
        << ReadText(errors);
    EXPECT_EQ(second, 0) << err;
    EXPECT_EQ(Names(tmp), std::vector<std::string>{});
    EXPECT_EQ(FolderState(run), before);
}

// The sweep removes a folder only when it is certainly that of an ended run: named as a run's, a
// folder of this user's and not a link, holding a lock file of this user's that nobody holds.
// Nothing it removes is followed out of the folder.
TEST_F(VumiRunFolderTest, TheSweepRemovesOnlyFoldersThatAreCertainlyOfEndedRuns) {
    const fs::path outside = dir / "outside";
    fs::create_directories(outside / "folder");
    std::ofstream(outside / "folder" / "kept.txt") << "kept";
    std::ofstream(outside / "owner.lock");
    auto endedRun = [&](const fs::path& folder) {
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::owner_all);
        std::ofstream(folder / "owner.lock");
        fs::create_directories(folder / "run" / "data");
        std::ofstream(folder / "run" / "data" / "score.dat") << "scores";
        fs::create_directory_symlink(outside / "folder", folder / "run" / "linked-folder");
        fs::create_symlink(outside / "folder" / "kept.txt", folder / "run" / "linked-file");
    };
    int held = -1;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool removed;
    };
    const Case cases[] = {
        {"vumi-run-Ended1", endedRun, true},
        {"vumi-run-9zZa0q", endedRun, true},
        {"vumi-run-Held01",
         [&](const fs::path& f) {
             endedRun(f);
             held = open((f / "owner.lock").c_str(), O_RDWR | O_CLOEXEC);
             struct flock whole {};
             whole.l_type = F_WRLCK;
             whole.l_whence = SEEK_SET;
             ASSERT_EQ(fcntl(held, F_SETLK, &whole), 0);
         },
         false},
        {"vumi-run-NoLock",
         [&](const fs::path& f) {
             endedRun(f);
             fs::remove(f / "owner.lock");
         },
         false},
        {"vumi-run-LockLn",
         [&](const fs::path& f) {
             endedRun(f);
             fs::remove(f / "owner.lock");
             fs::create_symlink(outside / "owner.lock", f / "owner.lock");
         },
         false},
        {"vumi-run-LockDr",
         [&](const fs::path& f) {
             endedRun(f);
             fs::remove(f / "owner.lock");
             fs::create_directory(f / "owner.lock");
         },
         false},
        {"vumi-run-Linked",
         [&](const fs::path& f) {
             endedRun(dir / "link-target");
             fs::create_directory_symlink(dir / "link-target", f);
         },
         false},
        // Deeper than any copy goes: what cannot be removed keeps the folder, and its lock for
        // a later sweep.
        {"vumi-run-Deeper",
         [&](const fs::path& f) {
             endedRun(f);
             fs::path deep = f;
             for (int i = 0; i < 70; ++i) deep /= "d";
             fs::create_directories(deep);
         },
         false},
        {"vumi-run-AFile0", [](const fs::path& f) { std::ofstream(f) << "a file"; }, false},
        {"vumi-run-test-Ended2", endedRun, false},
        {"vumi-run-Ab", endedRun, false},
        {"vumi-run-Ende_d", endedRun, false},
        {"vumi-run-Ended1x", endedRun, false},
        {"xvumi-run-Ended", endedRun, false},
        {"vumi-run-LockFo",
         [&](const fs::path& f) {
             endedRun(f);
             fs::remove(f / "owner.lock");
             ASSERT_EQ(mkfifo((f / "owner.lock").c_str(), 0600), 0);
         },
         false},
        // Another account's, made so when the test may (as root).
        {"vumi-run-Others",
         [&](const fs::path& f) {
             endedRun(f);
             if (getuid() == 0) {
                 ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0);
             }
         },
         getuid() != 0},
        {"vumi-run-OtherL",
         [&](const fs::path& f) {
             endedRun(f);
             if (getuid() == 0) {
                 ASSERT_EQ(chown((f / "owner.lock").c_str(), 65534, 65534), 0);
             }
         },
         getuid() != 0},
    };
    for (const Case& c : cases) c.make(tmp / c.name);
    const auto outsideBefore = FolderState(outside);
    const auto targetBefore = FolderState(dir / "link-target");
    std::string out, err;
    ASSERT_EQ(RunTool("--frames 5", &out, &err), 0) << err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::symlink_status(tmp / c.name).type() == fs::file_type::not_found, c.removed);
    }
    EXPECT_TRUE(fs::exists(tmp / "vumi-run-Deeper" / "owner.lock"));
    EXPECT_FALSE(fs::exists(tmp / "vumi-run-Deeper" / "run")) << "what could go went";
    EXPECT_EQ(FolderState(outside), outsideBefore) << "nothing followed out of a removed folder";
    EXPECT_EQ(FolderState(dir / "link-target"), targetBefore);
    close(held);
}

// A relative TMPDIR is taken from the folder the run starts in, though the run plays in its copy.
TEST_F(VumiRunFolderTest, ARelativeTemporaryFolderIsTakenFromWhereTheRunStarts) {
    const auto before = FolderState(run);
    struct Case {
        const char* tmpdir;
        bool copy;  // started without game data
    };
    const Case cases[] = {{"reltmp", true}, {"./reltmp/", true}, {"sub/../reltmp", true}, {"reltmp", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tmpdir) + (c.copy ? " in a copy" : " in a game folder"));
        const fs::path where = c.copy ? elsewhere : dir;
        fs::create_directories(where / "reltmp");
        fs::create_directories(where / "sub");
        UseTemporaryFolder(c.tmpdir);
        std::string out, err;
        ASSERT_EQ(RunTool("--frames 40 --hash-every 40", &out, &err, where,
                          c.copy ? program.string() : std::string(VUMI_RUN_PATH)),
                  0)
            << err;
        EXPECT_NE(out.find("hash 40 "), std::string::npos) << out;
        EXPECT_EQ(err.find("lock"), std::string::npos) << err;
        if (c.copy) {
            EXPECT_EQ(PrivateCopyOf(err).parent_path().parent_path(), where / "reltmp") << err;
        }
        EXPECT_EQ(Names(where / "reltmp"), std::vector<std::string>{}) << "nothing left";
        EXPECT_EQ(FolderState(run), before);
    }
}

// The copy takes data/ as the game writes it without following links out of it: a link there to a
// folder (above, itself, a large one elsewhere) or a broken one is left out, a link to a file is
// copied as that file, and the player's files stay as they were.
TEST_F(VumiRunFolderTest, TheCopyTakesWhatTheGameWritesWithoutFollowingLinksOutOfData) {
    const fs::path outside = dir / "outside";
    fs::create_directories(outside / "large");
    std::ofstream(outside / "large" / "twenty.bin");
    fs::resize_file(outside / "large" / "twenty.bin", 20 << 20);
    std::ofstream(outside / "scores.txt") << "kept scores";
    fs::create_directory_symlink("..", run / "data" / "up");
    fs::create_directory_symlink(".", run / "data" / "itself");
    fs::create_directory_symlink(outside / "large", run / "data" / "large");
    fs::create_symlink(outside / "scores.txt", run / "data" / "scores.txt");
    fs::create_symlink(dir / "nowhere", run / "data" / "broken");
    fs::create_directory(run / "data" / "sub");
    std::ofstream(run / "data" / "sub" / "inside.txt") << "inside";
    const auto before = FolderState(run);
    const auto dataBefore = FolderState(run / "data");
    const auto outsideBefore = FolderState(outside);
    std::map<std::string, std::string> copied;
    const fs::path errors = dir / "stderr.txt";
    ASSERT_EQ(PlayAndSignal(elsewhere, program.c_str(), errors, SIGTERM, environment,
                            [&] { copied = FolderState(PrivateCopyOf(ReadText(errors)) / "data"); }),
              0)
        << ReadText(errors);
    struct Entry {
        const char* name;
        const char* kind;  // the start of its state in the copy, or "" when it is left out
    };
    const Entry entries[] = {
        {"up", ""},
        {"itself", ""},
        {"large", ""},
        {"broken", ""},
        {"scores.txt", "file "},
        {"sub", "folder"},
        {"sub/inside.txt", "file "},
        {"score.dat", "file "},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        const auto found = copied.find(e.name);
        if (!*e.kind)
            EXPECT_EQ(found, copied.end());
        else
            EXPECT_TRUE(found != copied.end() && found->second.rfind(e.kind, 0) == 0)
                << (found == copied.end() ? "missing" : found->second);
    }
    EXPECT_EQ(copied.size(), dataBefore.size() - 4) << "all but the four links left out";
    EXPECT_EQ(Names(tmp), std::vector<std::string>{});
    EXPECT_EQ(FolderState(run), before);
    EXPECT_EQ(FolderState(outside), outsideBefore);
}

// A copy that would take more than a copy may, or be made inside the folder it copies, is refused
// with one line saying why, before anything is written there.
TEST_F(VumiRunFolderTest, ACopyTooLargeOrInsideTheFolderItCopiesIsRefused) {
    const std::string refusal = "vumi-run: cannot play in a copy of " + run.string() + ": ";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string tmpdir;
        std::string says;
    };
    const Case cases[] = {
        {"a 2 GB sparse file",
         [&] {
             std::ofstream(run / "data" / "huge.bin");
             fs::resize_file(run / "data" / "huge.bin", uint64_t{2} << 30);
         },
         tmp.string(),
         (run / "data" / "huge.bin").string() +
             ": more than 64 MiB of data, more than a run's own copy takes"},
        {"folders nested twenty deep",
         [&] {
             fs::path deep = run / "data";
             for (int i = 0; i < 20; ++i) deep /= "d";
             fs::create_directories(deep);
         },
         tmp.string(),
         (run / "data" / "d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d").string() +
             ": folders nested more than 16 deep, more than a run's own copy takes"},
        {"more than 10000 entries",
         [&] {
             fs::create_directory(run / "data" / "many");
             for (int i = 0; i < 10001; ++i)
                 std::ofstream(run / "data" / "many" / std::to_string(100000 + i));
         },
         tmp.string(), ": more than 10000 entries, more than a run's own copy takes"},
        {"TMPDIR inside run/data", [&] { fs::create_directory(run / "data" / "tmp"); },
         (run / "data" / "tmp").string(),
         "the temporary folder " + (run / "data" / "tmp").string() +
             " (TMPDIR) lies inside it; set TMPDIR to one outside"},
        {"TMPDIR inside run/", [&] { fs::create_directory(run / "tmp"); }, (run / "tmp").string(),
         "the temporary folder " + (run / "tmp").string() + " (TMPDIR) lies inside it"},
        {"TMPDIR a link into run/data",
         [&] {
             fs::create_directory(run / "data" / "tmp");
             fs::create_directory_symlink(run / "data" / "tmp", dir / "into-data");
         },
         (dir / "into-data").string(),
         "the temporary folder " + (dir / "into-data").string() + " (TMPDIR) lies inside it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(run);
        fs::copy(source, run, fs::copy_options::recursive);
        c.make();
        const auto before = FolderState(run);
        UseTemporaryFolder(c.tmpdir);
        std::string out, err;
        EXPECT_EQ(RunElsewhere("--frames 40", &out, &err), 2) << err;
        EXPECT_EQ(err.rfind(refusal, 0), 0u) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(Names(tmp), std::vector<std::string>{});
        EXPECT_EQ(FolderState(run), before);
    }
}

// A copy that cannot be made says what failed and where: the temporary folder, or the entry of
// run/data that cannot be copied. An empty TMPDIR is unset, as for the game's own lock.
TEST_F(VumiRunFolderTest, ACopyThatCannotBeMadeSaysWhatFailedAndWhere) {
    const std::string refusal = "vumi-run: cannot play in a copy of " + run.string() + ": ";
    std::ofstream(dir / "a-file");
    struct Case {
        const char* what;
        std::string tmpdir;
        bool fifo;
        int exit;
        std::string says;
    };
    const Case cases[] = {
        {"TMPDIR missing", (dir / "missing").string(), false, 2,
         refusal + "cannot make the run's own folder in " + (dir / "missing").string() +
             " (TMPDIR): No such file or directory\n"},
        {"TMPDIR a file", (dir / "a-file").string(), false, 2,
         refusal + "cannot make the run's own folder in " + (dir / "a-file").string() +
             " (TMPDIR): Not a directory\n"},
        {"a FIFO in run/data", tmp.string(), true, 2,
         refusal + "cannot copy " + (run / "data" / "pipe").string() + ": a FIFO, not a file or a folder\n"},
        {"TMPDIR empty", "", false, 0,
         "vumi-run: no game data here, playing in a copy of " + run.string() + " at /tmp/vumi-run-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(run / "data" / "pipe");
        if (c.fifo) {
            ASSERT_EQ(mkfifo((run / "data" / "pipe").c_str(), 0644), 0);
        }
        const auto before = FolderState(run);
        UseTemporaryFolder(c.tmpdir);
        std::string out, err;
        EXPECT_EQ(RunElsewhere("--frames 40", &out, &err), c.exit) << err;
        EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        if (c.exit == 0) {
            EXPECT_FALSE(fs::exists(PrivateCopyOf(err).parent_path())) << err;
        }
        EXPECT_EQ(Names(tmp), std::vector<std::string>{});
        EXPECT_EQ(FolderState(run), before);
    }
}

// A full or read-only temporary folder (a small tmpfs, mounted in a mount namespace of the run's
// own so that nothing outlives it) is named with the file the copy could not write.
TEST_F(VumiRunFolderTest, ACopyOnAFullOrReadOnlyDiskSaysWhatFailedAndWhere) {
    const fs::path mount = dir / "mounted";
    fs::create_directory(mount);
    auto inItsOwnMount = [&](const std::string& options, const std::string& command) {
        return "unshare --mount --propagation private sh -c \"mount -t tmpfs -o " + options + " tmpfs '" +
               mount.string() + "' && " + command + "\"";
    };
    if (std::system((inItsOwnMount("size=64k", "true") + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no mount namespace with a tmpfs here";
    const std::string refusal = "vumi-run: cannot play in a copy of " + run.string() + ": ";
    struct Case {
        const char* what;
        const char* options;
        std::string says;
        std::string ends;
    };
    const Case cases[] = {
        {"a full disk", "size=256k", refusal + "cannot write " + mount.string() + "/vumi-run-",
         ": No space left on device\n"},
        {"a read-only disk", "ro",
         refusal + "cannot make the run's own folder in " + mount.string() +
             " (TMPDIR): Read-only file system\n",
         ""},
    };
    const auto before = FolderState(run);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path errors = dir / "mounted-stderr.txt";
        // What is left in the mounted folder is listed before the namespace goes.
        const std::string command = inItsOwnMount(
            c.options, "cd '" + elsewhere.string() + "' && ASAN_OPTIONS=detect_leaks=1 TMPDIR='" +
                           mount.string() + "' '" + program.string() + "' --frames 40 2>'" + errors.string() +
                           "'; echo exit \\$?; ls -A '" + mount.string() + "'");
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        ASSERT_EQ(pclose(pipe), 0) << out;
        const std::string err = ReadText(errors);
        EXPECT_EQ(out, "exit 2\n") << "nothing left in the full folder: " << out;
        EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
        EXPECT_EQ(err.size() >= c.ends.size() &&
                      err.compare(err.size() - c.ends.size(), c.ends.size(), c.ends) == 0,
                  true)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(FolderState(run), before);
    }
}

// The game's data folders are found as the game finds its files, whatever their case: in the
// folder the run starts in, and in the run/ beside the program. Only a folder counts.
TEST_F(VumiRunFolderTest, TheGameDataFoldersAreFoundAsTheGameFindsThem) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> renamed;  // in the folder it starts in
        bool beside;  // the run/ beside the program instead, started elsewhere
        bool dataIsAFile;
        int exit;
        const char* says;  // the start of standard error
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
         "vumi-run: no game data here, playing in a copy of "},
        {"a file called data", {}, false, true, 2, "holds only some of the game's data: no data\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path game = c.beside ? run : dir / ("game" + std::to_string(++n));
        if (!c.beside) {
            fs::create_directory(game);
            MakeGameFolder(game);
        }
        for (const auto& [from, to] : c.renamed) fs::rename(game / from, game / to);
        if (c.dataIsAFile) {
            fs::remove_all(game / "data");
            std::ofstream(game / "data") << "not a folder";
        }
        const auto before = FolderState(run);
        // A player's settings in the run/ beside it stay as they are (FolderState holds them).
        const bool hadSettings = fs::exists(game / "Config.inf");
        std::string out, err;
        EXPECT_EQ(
            RunTool("--frames 40 --hash-every 40", &out, &err, c.beside ? elsewhere : game, program.string()),
            c.exit)
            << err;
        if (*c.says)
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
        else
            EXPECT_EQ(err, "") << "plays in the folder it starts in";
        EXPECT_EQ(fs::exists(game / "Config.inf"), c.beside ? hadSettings : c.exit == 0)
            << "the game's settings are its own";
        if (c.exit == 0) {
            EXPECT_NE(out.find("hash 40 "), std::string::npos) << out;
        }
        EXPECT_EQ(Names(tmp), std::vector<std::string>{});
        EXPECT_EQ(FolderState(run), before);
    }
}

}  // namespace
