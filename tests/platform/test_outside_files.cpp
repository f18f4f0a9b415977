// Files from outside: only regular files are read, and rewritten files are replaced whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/files.h"
#include "tests/support/refused_calls.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives what stands at `path` (a link itself, not what it leads to) the modification time of an
// hour ago, as a file left since then has.
void Age(const fs::path& path) {
    const timespec ago = {time(nullptr) - 3600, 0};
    const timespec times[2] = {ago, ago};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// The names in the folder that are temporaries of `file`: ".#", its name, a dot and six letters
// or digits.
std::vector<std::string> TemporariesOf(const fs::path& folder, const std::string& file) {
    std::vector<std::string> found;
    for (const std::string& name : vumi_test::FolderNames(folder))
        if (name.size() == file.size() + 9 && name.rfind(".#" + file + ".", 0) == 0) found.push_back(name);
    return found;
}

TEST(RegularFiles, AnythingButARegularFileFailsAtOnce) {
    const vumi_test::TempFolder s("vumi-files");
    ASSERT_FALSE(s.Path().empty());
    Write(s.Path() / "plain", "12345");
    fs::create_directory(s.Path() / "folder");
    ASSERT_EQ(mkfifo((s.Path() / "fifo").c_str(), 0600), 0);
    fs::create_symlink(s.Path() / "fifo", s.Path() / "to_fifo");
    fs::create_symlink(s.Path() / "plain", s.Path() / "to_plain");
    struct Case {
        const char* name;
        bool opens;
        int error;
        uint64_t size;
    };
    const Case cases[] = {
        {"plain", true, 0, 5},           {"to_plain", true, 0, 5},      {"folder", false, EISDIR, 0},
        {"fifo", false, EINVAL, 0},      {"to_fifo", false, EINVAL, 0}, {"missing", false, ENOENT, 0},
        {"/dev/null", false, EINVAL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.name[0] == '/' ? c.name : (s.Path() / c.name).string();
        uint64_t size = 99;
        errno = 0;
        // A FIFO without a writer would block a plain open for ever.
        FILE* f = plat::OpenRegularFile(path, &size);
        EXPECT_EQ(f != nullptr, c.opens);
        if (f) {
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(std::fgetc(f), '1');
            std::fclose(f);
        } else {
            EXPECT_EQ(errno, c.error);
            EXPECT_EQ(size, 0u);
        }
        // The game's own open takes the same way for reading, and the names still match without case.
        FILE* g = plat::OpenFile(c.name[0] == '/' ? path : (s.Path() / c.name).string(), "rb");
        EXPECT_EQ(g != nullptr, c.opens);
        if (g) std::fclose(g);
    }
    FILE* upper = plat::OpenFile((s.Path() / "FOLDER").string(), "rb");
    EXPECT_EQ(upper, nullptr);
}

// Writers open as the readers do: a FIFO (read at its other end or not) or a folder in place of
// the file fails at once, and a regular file is made, appended to or emptied as fopen would.
TEST(RegularFiles, WritersOpenRegularFilesOnlyAndNeverBlock) {
    const vumi_test::TempFolder s("vumi-files");
    ASSERT_FALSE(s.Path().empty());
    ASSERT_EQ(mkfifo((s.Path() / "fifo").c_str(), 0600), 0);
    fs::create_directory(s.Path() / "folder");
    alarm(60);  // an open that blocks ends the suite here instead of hanging it
    for (const char* mode : {"wb", "ab", "a", "r+b"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(plat::OpenFile((s.Path() / "fifo").string(), mode), nullptr);
        EXPECT_EQ(plat::OpenFile((s.Path() / "folder").string(), mode), nullptr);
    }
    const int reader = open((s.Path() / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const char* mode : {"wb", "ab"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(plat::OpenFile((s.Path() / "fifo").string(), mode), nullptr) << "someone reads it";
    }
    close(reader);
    alarm(0);
    const fs::path log = s.Path() / "log.txt";
    for (const char* text : {"one", "two"}) {
        FILE* f = plat::OpenFile(log.string(), "ab");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    EXPECT_EQ(vumi_test::ReadFile(log), "onetwo");
    FILE* f = plat::OpenFile(log.string(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(vumi_test::ReadFile(log), "new");
}

TEST(RegularFiles, ABoundedOpenRefusesALargerFileUnread) {
    const vumi_test::TempFolder s("vumi-files");
    ASSERT_FALSE(s.Path().empty());
    Write(s.Path() / "Ten", "0123456789");
    for (uint64_t largest : {uint64_t{9}, uint64_t{10}, uint64_t{11}}) {
        SCOPED_TRACE(largest);
        errno = 0;
        // The name still matches without case.
        FILE* f = plat::OpenFileWithin((s.Path() / "TEN").string(), largest);
        EXPECT_EQ(f != nullptr, largest >= 10);
        if (f) {
            EXPECT_EQ(std::fgetc(f), '0');
            std::fclose(f);
        } else {
            EXPECT_EQ(errno, EFBIG);
        }
    }
    EXPECT_EQ(plat::OpenFileWithin((s.Path() / "missing").string(), 100), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(RegularFiles, ABoundedReadStopsOneBytePastTheBound) {
    // An open file already past its size check, as one that grew after it: the reader takes at
    // most one byte more than the bound, whatever the file holds.
    const std::string big(40000, 'x');
    struct Case {
        size_t size;
        uint64_t largest;
        bool read;
    };
    for (const Case& c : {Case{0, 0, true}, Case{1, 0, false}, Case{10, 10, true}, Case{11, 10, false},
                          Case{40000, 16383, false}, Case{40000, 16384, false}, Case{40000, 39999, false},
                          Case{40000, 40000, true}, Case{40000, 1 << 20, true}}) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes within " + std::to_string(c.largest));
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::fwrite(big.data(), 1, c.size, f);
        std::rewind(f);
        std::vector<uint8_t> bytes{1, 2, 3};
        errno = 0;
        EXPECT_EQ(plat::ReadWithin(f, c.largest, &bytes), c.read);
        if (c.read) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), big.substr(0, c.size));
            EXPECT_EQ(std::ftell(f), static_cast<long>(c.size));
        } else {
            EXPECT_EQ(errno, EFBIG);
            EXPECT_TRUE(bytes.empty());
            EXPECT_EQ(std::ftell(f), static_cast<long>(c.largest + 1));
        }
        std::fclose(f);
    }
}

TEST(RegularFiles, AFileReadWithinABoundIsWholeOrRefused) {
    const vumi_test::TempFolder s("vumi-files");
    ASSERT_FALSE(s.Path().empty());
    Write(s.Path() / "Ten", "0123456789");
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(plat::ReadFileWithin((s.Path() / "TEN").string(), 10, &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
    errno = 0;
    EXPECT_FALSE(plat::ReadFileWithin((s.Path() / "Ten").string(), 9, &bytes));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(plat::ReadFileWithin((s.Path() / "missing").string(), 100, &bytes));
    EXPECT_EQ(errno, ENOENT);
    // A regular file whose size says 0 and that holds more: refused while it is read.
    struct stat st;
    ASSERT_EQ(stat("/proc/self/status", &st), 0);
    ASSERT_EQ(st.st_size, 0);
    EXPECT_FALSE(plat::ReadFileWithin("/proc/self/status", 16, &bytes));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_TRUE(plat::ReadFileWithin("/proc/self/status", 1 << 20, &bytes));
    EXPECT_GT(bytes.size(), 16u);
}

TEST(RegularFiles, AWriteThatFailsPartWayReportsWhatReachedTheFileAndNamesItOnce) {
    const vumi_test::TempFolder s("vumi-files");
    // Exactly as large as the write: a stream that took a failed write for more bytes than it was
    // given would read past its end, which AddressSanitizer tells.
    const std::vector<char> data(64 << 10, 'x');
    constexpr rlim_t kRoom = 4096;
    for (const char* mode : {"wb", "ab"}) {
        SCOPED_TRACE(mode);
        const fs::path path = s.Path() / (std::string("log-") + mode[0] + ".txt");
        const size_t failedBefore = plat::FailedWrites().size();
        size_t written = 0;
        int closed = 0;
        {
            FileSizeLimit limit(kRoom);
            FILE* file = plat::OpenFile(path.string(), mode);
            ASSERT_NE(file, nullptr);
            written = std::fwrite(data.data(), 1, data.size(), file);
            EXPECT_TRUE(std::ferror(file));
            std::fwrite(data.data(), 1, 16, file);  // and again, as a log writes on
            closed = std::fclose(file);
        }
        EXPECT_EQ(written, static_cast<size_t>(fs::file_size(path))) << "what fwrite said went to the file";
        EXPECT_EQ(fs::file_size(path), kRoom);
        EXPECT_NE(closed, 0);
        const std::vector<std::string> failed = plat::FailedWrites();
        ASSERT_EQ(failed.size(), failedBefore + 1) << "one file, one failure";
        EXPECT_EQ(failed.back(), path.string() + ": " + std::strerror(EFBIG));
    }
}

TEST(ReplaceFile, ReplacesWholeKeepsThePermissionsAndLeavesNoTemporary) {
    const vumi_test::TempFolder s("vumi-files");
    const fs::path path = s.Path() / "score.dat";
    Write(path, "old contents");
    chmod(path.c_str(), 0640);
    errno = 0;
    ASSERT_EQ(plat::ReplaceFile(path.string(), "new", 3), plat::ReplaceResult::Replaced);
    EXPECT_EQ(errno, 0) << "a save that succeeded left errno " << std::strerror(errno);
    EXPECT_EQ(vumi_test::ReadFile(path), "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(vumi_test::FolderNames(s.Path()), std::vector<std::string>{"score.dat"});
    // A file that was not there is made.
    ASSERT_EQ(plat::ReplaceFile((s.Path() / "fresh").string(), "", 0), plat::ReplaceResult::Replaced);
    EXPECT_EQ(vumi_test::ReadFile(s.Path() / "fresh"), "");
}

TEST(ReplaceFile, WhatStandsBesideTheFileIsKeptAndNeverFollowed) {
    const vumi_test::TempFolder s("vumi-files");
    const fs::path path = s.Path() / "Config.inf";
    Write(path, "A=1\n");
    Write(s.Path() / "elsewhere", "not ours");
    struct Case {
        const char* what;
        void (*leave)(const fs::path& beside, const fs::path& dir);
    };
    // What a user, or a save of a former build, left at names a save might once have taken.
    const Case cases[] = {
        {"a half-written file", [](const fs::path& t, const fs::path&) { Write(t, "A="); }},
        {"a link to another file",
         [](const fs::path& t, const fs::path& d) { fs::create_symlink(d / "elsewhere", t); }},
        {"a dangling link",
         [](const fs::path& t, const fs::path& d) { fs::create_symlink(d / "nowhere", t); }},
        {"a folder", [](const fs::path& t, const fs::path&) { fs::create_directories(t / "inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path beside = path.string() + ".tmp";
        c.leave(beside, s.Path());
        const auto before = vumi_test::FolderListing(s.Path());
        ASSERT_EQ(plat::ReplaceFile(path.string(), "B=2\n", 4), plat::ReplaceResult::Replaced);
        EXPECT_EQ(vumi_test::ReadFile(path), "B=2\n");
        auto after = vumi_test::FolderListing(s.Path());
        for (const char* changed : {".", "Config.inf"}) after[changed] = before.at(changed);
        EXPECT_EQ(after, before) << "only the file itself changed";
        EXPECT_FALSE(fs::exists(s.Path() / "nowhere"));
        fs::remove_all(beside);
        Write(path, "A=1\n");
    }
}

// A writer of its own process saving `bytes` at `path`; it says "s" on `report` as it starts and,
// when `pause`, "a" once its file is written and waits for a byte on `go` before the rename. Its
// status is 0 when the file was replaced. A `named` writer sees a file system without unnamed files;
// one whose lock is `unseen` takes none, as one whose lock another view of the folder cannot see.
pid_t StartWriter(const fs::path& path, const std::string& bytes, int report, int go, bool pause, bool named,
                  bool unseen = false) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (named && !vumi_test::RefuseUnnamedFiles()) _exit(2);
    if (unseen && !vumi_test::RefuseLocks()) _exit(2);
    (void)!write(report, "s", 1);
    const plat::ReplaceResult result = plat::ReplaceFile(path.string(), bytes.data(), bytes.size(), [&] {
        if (!pause) return false;
        char c;
        (void)!write(report, "a", 1);
        return read(go, &c, 1) != 1;
    });
    _exit(result == plat::ReplaceResult::Replaced ? 0 : 1);
}

// Waits for the writer's word on `report`.
char Heard(int report) {
    char c = 0;
    return read(report, &c, 1) == 1 ? c : 0;
}

int ExitStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ReplaceFile, TwoWritersAtOnceLeaveOneWritersWholeFileThoughOneIsKilled) {
    const vumi_test::TempFolder s("vumi-files");
    const fs::path path = s.Path() / "score.dat";
    // Large enough that a writer killed as it starts is mostly in the middle of its write.
    const std::string first(1 << 20, 'A'), second(1 << 20, 'B');
    Write(path, "old");
    enum class Second { Saves, KilledBeforeTheRename, KilledAsItStarts };
    struct Case {
        const char* what;
        Second second;
        int rounds;
    };
    const Case cases[] = {
        {"the second saves while the first waits to rename", Second::Saves, 3},
        {"the second is killed just before its rename", Second::KilledBeforeTheRename, 3},
        {"the second is killed wherever it is", Second::KilledAsItStarts, 20},
    };
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "without unnamed files" : "with unnamed files");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            for (int round = 0; round < c.rounds; ++round) {
                SCOPED_TRACE("round " + std::to_string(round));
                int reports[2], gos[2];
                ASSERT_EQ(pipe(reports), 0);
                ASSERT_EQ(pipe(gos), 0);
                // The first writes its file and waits; the second comes meanwhile.
                const pid_t a = StartWriter(path, first, reports[1], gos[0], true, named);
                ASSERT_EQ(Heard(reports[0]), 's');
                ASSERT_EQ(Heard(reports[0]), 'a');
                int secondStatus = -1;
                const pid_t b = StartWriter(path, second, reports[1], gos[0],
                                            c.second == Second::KilledBeforeTheRename, named);
                ASSERT_EQ(Heard(reports[0]), 's');
                if (c.second == Second::Saves) {
                    secondStatus = ExitStatus(b);
                } else {
                    if (c.second == Second::KilledBeforeTheRename) {
                        ASSERT_EQ(Heard(reports[0]), 'a');
                    }
                    kill(b, SIGKILL);
                    ExitStatus(b);
                }
                ASSERT_EQ(write(gos[1], "g", 1), 1);
                EXPECT_EQ(ExitStatus(a), 0) << "the first failed for the second";
                if (c.second == Second::Saves) {
                    EXPECT_EQ(secondStatus, 0) << "the second failed for the first";
                }
                const std::string left = vumi_test::ReadFile(path);
                EXPECT_TRUE(left == first)
                    << "the file holds " << left.size() << " bytes, "
                    << std::count(left.begin(), left.end(), 'B') << " of them the second's";
                // What the killed writer left is a temporary of the file's, which the saves keep while
                // it is young; once it is old, the next save clears it away.
                for (const std::string& name : vumi_test::FolderNames(s.Path())) {
                    if (name == "score.dat") continue;
                    EXPECT_EQ(TemporariesOf(s.Path(), "score.dat"), std::vector<std::string>{name});
                    Age(s.Path() / name);
                }
                const pid_t sweeper = StartWriter(path, first, reports[1], gos[0], false, named);
                ASSERT_EQ(Heard(reports[0]), 's');
                EXPECT_EQ(ExitStatus(sweeper), 0);
                EXPECT_EQ(vumi_test::FolderNames(s.Path()), std::vector<std::string>{"score.dat"});
                for (const std::string& name : vumi_test::FolderNames(s.Path()))
                    if (name != "score.dat") fs::remove(s.Path() / name);
                for (const int fd : {reports[0], reports[1], gos[0], gos[1]}) close(fd);
                Write(path, "old");
            }
        }
    }
}

// A save clears away what writers of the file killed before their renames left, and nothing else:
// a file of a temporary's name that is old, unlocked and regular. A player's files beside it of any
// name (those of the temporaries of former builds too, which cannot be told from a player's), old or
// not, another file's leftover, a live writer's temporary, a young one (of a writer whose lock cannot
// be seen from here), a folder, a FIFO and a link all stay.
TEST(ReplaceFile, ASaveTakesAwayTheTemporariesOfWritersThatAreGoneAndNoOneElses) {
    const vumi_test::TempFolder s("vumi-files");
    const fs::path score = s.Path() / "score.dat";
    const fs::path config = s.Path() / "Config.inf";
    Write(score, "old");
    Write(config, "A=1");
    const std::vector<std::string> left = {".#score.dat.Ab3dEf", ".#score.dat.000000", ".#Config.inf.zzzzzz"};
    for (const std::string& name : left) Write(s.Path() / name, "half a sa");
    const std::vector<std::string> players = {"Config.inf.20261218.tmp", "Config.inf.original.tmp",
                                              "Config.inf.backup01.tmp", "score.dat.BACKUP01.tmp",
                                              "score.dat.Ab3dEf9h.tmp",  "score.dat.00000000.tmp",
                                              "score.dat.tmp",           ".#score.dat",
                                              ".#score.dat.Ab3dE",       ".#score.dat.Ab3dEf.tmp",
                                              ".#score.dat.Ab-dEf",      ".#other.dat.Ab3dEf",
                                              ".#score.dat.LiveLv"};
    for (const std::string& name : players) Write(s.Path() / name, "keep");
    chmod((s.Path() / "score.dat.00000000.tmp").c_str(), 0444);
    fs::create_directories(s.Path() / ".#score.dat.Folder" / "inside");
    ASSERT_EQ(mkfifo((s.Path() / ".#score.dat.FifoFf").c_str(), 0600), 0);
    Write(s.Path() / "outside", "not ours");
    fs::create_symlink(s.Path() / "outside", s.Path() / ".#score.dat.LinkLk");
    for (const std::string& name : vumi_test::FolderNames(s.Path())) Age(s.Path() / name);
    Write(s.Path() / ".#score.dat.YoungY", "being written");
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    const pid_t live = fork();
    if (live == 0) {
        const int fd = open((s.Path() / ".#score.dat.LiveLv").c_str(), O_RDONLY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
        (void)!write(held[1], "l", 1);
        for (;;) pause();  // until the test kills it
    }
    close(held[1]);
    char c = 0;
    ASSERT_EQ(read(held[0], &c, 1), 1) << "the live writer could not lock its file";
    const auto before = vumi_test::FolderListing(s.Path());
    ASSERT_EQ(plat::ReplaceFile(score.string(), "new", 3), plat::ReplaceResult::Replaced);
    ASSERT_EQ(plat::ReplaceFile(config.string(), "B=2", 3), plat::ReplaceResult::Replaced);
    kill(live, SIGKILL);
    waitpid(live, nullptr, 0);
    close(held[0]);
    auto expected = before;
    for (const std::string& name : left) expected.erase(name);
    for (const char* changed : {".", "score.dat", "Config.inf"})
        expected[changed] = vumi_test::FolderListing(s.Path()).at(changed);
    EXPECT_EQ(vumi_test::FolderListing(s.Path()), expected);
    EXPECT_EQ(vumi_test::ReadFile(score), "new");
    EXPECT_EQ(vumi_test::ReadFile(config), "B=2");
    // Once its writer is gone, the next save takes the live one's too; the young one is looked at
    // again at each save, and taken once it is old.
    ASSERT_EQ(plat::ReplaceFile(score.string(), "newer", 5), plat::ReplaceResult::Replaced);
    EXPECT_FALSE(fs::exists(s.Path() / ".#score.dat.LiveLv"));
    EXPECT_TRUE(fs::exists(s.Path() / ".#score.dat.YoungY"));
    Age(s.Path() / ".#score.dat.YoungY");
    ASSERT_EQ(plat::ReplaceFile(score.string(), "newest", 6), plat::ReplaceResult::Replaced);
    EXPECT_FALSE(fs::exists(s.Path() / ".#score.dat.YoungY"));
    EXPECT_EQ(vumi_test::ReadFile(s.Path() / "outside"), "not ours");
}

// A folder is known by what it is, not by how a path spells it: a save by the same relative path
// after the working folder changed looks at the new folder's leftovers.
TEST(ReplaceFile, TheLeftoversOfEachFolderAreLookedForWhateverThePathsSpelling) {
    const vumi_test::TempFolder s("vumi-files");
    const fs::path was = fs::current_path();
    for (const char* folder : {"first", "second"}) {
        fs::create_directories(s.Path() / folder);
        Write(s.Path() / folder / ".#score.dat.Ab3dEf", "left");
        Age(s.Path() / folder / ".#score.dat.Ab3dEf");
    }
    for (const char* folder : {"first", "second"}) {
        SCOPED_TRACE(folder);
        fs::current_path(s.Path() / folder);
        EXPECT_EQ(plat::ReplaceFile("score.dat", "new", 3), plat::ReplaceResult::Replaced);
        EXPECT_EQ(vumi_test::FolderNames("."), std::vector<std::string>{"score.dat"});
    }
    fs::current_path(was);
}

// Two writers at once where the first one's lock cannot be seen by the second (the first saves
// through another view of the folder, or on a file system without locks): the second keeps the
// first one's young temporary, and both saves land.
TEST(ReplaceFile, AYoungTemporaryIsKeptThoughItsLockCannotBeSeen) {
    const vumi_test::TempFolder s("vumi-files");
    const fs::path path = s.Path() / "score.dat";
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "the first save of the file" : "a save over the file");
        fs::remove(path);
        if (!first) Write(path, "old");
        int reports[2], gos[2];
        ASSERT_EQ(pipe(reports), 0);
        ASSERT_EQ(pipe(gos), 0);
        const pid_t a = StartWriter(path, "first's", reports[1], gos[0], true, true, true);
        ASSERT_EQ(Heard(reports[0]), 's');
        ASSERT_EQ(Heard(reports[0]), 'a');
        const pid_t b = StartWriter(path, "second's", reports[1], gos[0], false, false);
        ASSERT_EQ(Heard(reports[0]), 's');
        EXPECT_EQ(ExitStatus(b), 0) << "the second failed";
        ASSERT_EQ(write(gos[1], "g", 1), 1);
        EXPECT_EQ(ExitStatus(a), 0) << "the first's temporary was taken for a leftover";
        EXPECT_EQ(vumi_test::ReadFile(path), "first's");
        EXPECT_EQ(vumi_test::FolderNames(s.Path()), std::vector<std::string>{"score.dat"});
        for (const int fd : {reports[0], reports[1], gos[0], gos[1]}) close(fd);
    }
}

// A save keeps the old file's permission bits, never its set-ID bits, and never leaves the file, or
// its temporary while it is written, readable by more accounts than before: where modes cannot be
// changed it is still made, with fewer bits. A new file has the bits open() gives one.
TEST(ReplaceFile, ASaveWhereModesCannotBeChangedIsStillMadeAndSetIdBitsAreNeverCopied) {
    struct Case {
        const char* what;
        mode_t old;  // 0: no file stands at the name
        bool refused;
        mode_t expected;  // 0: no more bits than the old file's permission bits
    };
    const mode_t mask = umask(0);
    umask(mask);
    const Case cases[] = {
        {"kept", 0640, false, 0640},
        {"private, modes refused", 0600, true, 0600},
        {"modes refused", 0640, true, 0},
        {"open to all, modes refused", 0666, true, 0},
        {"set-ID bits", 06750, false, 0750},
        {"set-ID bits, modes refused", 06750, true, 0},
        {"a new file", 0, false, 0666 & ~mask},
    };
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "without unnamed files" : "with unnamed files");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const vumi_test::TempFolder s("vumi-files");
            const fs::path path = s.Path() / "score.dat";
            struct stat st;
            if (c.old) {
                Write(path, "old records");
                ASSERT_EQ(chmod(path.c_str(), c.old), 0);
                ASSERT_EQ(stat(path.c_str(), &st), 0);
                if ((st.st_mode & 07777) != c.old)
                    GTEST_SKIP() << "set-ID bits do not stay on a file in the temporary folder (its group "
                                    "is not this account's, or its file system drops them): set TMPDIR to "
                                    "a folder of this account's own";
            }
            const mode_t allowed = c.expected ? c.expected : c.old & 0777;
            const pid_t pid = fork();
            if (pid == 0) {
                if (named && !vumi_test::RefuseUnnamedFiles()) _exit(2);
                if (c.refused && !vumi_test::RefuseModeChanges()) _exit(2);
                // Just before the rename, the temporary (where it has a name) is no wider either.
                bool narrow = true;
                const auto abandon = [&] {
                    for (const std::string& name : TemporariesOf(s.Path(), "score.dat")) {
                        struct stat temporary;
                        narrow &= stat((s.Path() / name).c_str(), &temporary) == 0 &&
                                  (temporary.st_mode & 07777 & ~allowed) == 0;
                    }
                    return false;
                };
                const plat::ReplaceResult result =
                    plat::ReplaceFile(path.string(), "new records", 11, abandon);
                _exit(result != plat::ReplaceResult::Replaced ? 1 : narrow ? 0 : 3);
            }
            EXPECT_EQ(ExitStatus(pid), 0) << "the save failed (1) or its temporary was wider (3)";
            EXPECT_EQ(vumi_test::ReadFile(path), "new records");
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            if (c.expected) {
                EXPECT_EQ(st.st_mode & 07777, c.expected);
            } else {
                EXPECT_EQ(st.st_mode & 07777 & ~(c.old & 0777), 0u) << std::oct << (st.st_mode & 07777);
            }
            EXPECT_EQ(vumi_test::FolderNames(s.Path()), std::vector<std::string>{"score.dat"});
        }
    }
}

TEST(ReplaceFile, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    const vumi_test::TempFolder s("vumi-files");
    const fs::path path = s.Path() / "score.dat";
    const std::string old = "the old records";
    const std::string data(4096, 'x');
    Write(path, old);
    {
        SCOPED_TRACE("the disk is full");
        FileSizeLimit limit;
        errno = 0;
        EXPECT_EQ(plat::ReplaceFile(path.string(), data.data(), data.size()),
                  plat::ReplaceResult::NotWritten);
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_EQ(vumi_test::ReadFile(path), old);
    EXPECT_EQ(vumi_test::FolderNames(s.Path()), std::vector<std::string>{"score.dat"});
    {
        SCOPED_TRACE("a folder stands at the name");
        const fs::path folder = s.Path() / "Folder.dat";
        fs::create_directories(folder / "inside");
        errno = 0;
        EXPECT_EQ(plat::ReplaceFile(folder.string(), data.data(), data.size()),
                  plat::ReplaceResult::NotWritten);
        EXPECT_EQ(errno, EISDIR);
        EXPECT_TRUE(fs::is_directory(folder / "inside"));
        fs::remove_all(folder);
    }
    {
        SCOPED_TRACE("the folder is missing");
        EXPECT_EQ(plat::ReplaceFile((s.Path() / "gone" / "x").string(), "1", 1),
                  plat::ReplaceResult::NotCreated);
        EXPECT_EQ(errno, ENOENT);
    }
    if (geteuid() != 0) {
        SCOPED_TRACE("the folder is read-only");
        chmod(s.Path().c_str(), 0555);
        EXPECT_EQ(plat::ReplaceFile(path.string(), "1", 1), plat::ReplaceResult::NotCreated);
        chmod(s.Path().c_str(), 0700);
        EXPECT_EQ(vumi_test::ReadFile(path), old);
    }
    EXPECT_EQ(vumi_test::FolderNames(s.Path()), std::vector<std::string>{"score.dat"});
}

}  // namespace
