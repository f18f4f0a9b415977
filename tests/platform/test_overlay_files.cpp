// The overlay at its edges: an append to a very large file, to a link, or from many threads, paths
// that climb out of the game folder, a folder that cannot be made, and an empty file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "tests/support/files.h"
#include "tests/support/refused_calls.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;

// The tests that loop over this list hold both kinds to the same results; None is absent because
// it is what switches the overlay off again.
const plat::Overlay kOverlays[] = {plat::Overlay::Memory, plat::Overlay::Folder};

// Why a test of a file of holes is skipped, and how to let it run.
constexpr char kNoHoles[] =
    "the temporary folder's file system keeps no holes: set TMPDIR to a folder on one that does "
    "(ext4, xfs, tmpfs)";

const char* NameOf(plat::Overlay kind) {
    return kind == plat::Overlay::Memory ? "in memory" : "in a folder";
}

// A game folder and a save folder, the game folder the working one and the overlay set, all as they
// were however the test ends.
class OverlayFolders {
public:
    // Members are initialised before the body runs, so was_ takes the working folder before it is
    // changed. The folders must exist before the game folder can become the working one, and from
    // then on a plain name such as "VECAnalizy.txt" means a file of the game.
    explicit OverlayFolders(plat::Overlay kind) : was_(fs::current_path()) {
        fs::create_directories(game);
        fs::create_directories(save);
        fs::current_path(game);
        plat::SetOverlay(kind, save.string());
    }
    // The body runs before the members are destroyed, so the overlay is off and the process has
    // left the game folder by the time root goes.
    ~OverlayFolders() {
        plat::SetOverlay(plat::Overlay::None);
        fs::current_path(was_);
    }
    // A copy would switch the overlay off and change the working folder when it is destroyed,
    // while the first object is still in use.
    OverlayFolders(const OverlayFolders&) = delete;
    OverlayFolders& operator=(const OverlayFolders&) = delete;

    // Declared before game and save, which are built from it: members are initialised in the order
    // they are declared.
    const vumi_test::TempFolder root{"files-overlay"};
    const fs::path game = root.Path() / "game";
    const fs::path save = root.Path() / "save";

private:
    fs::path was_;
};

// The most memory this process has held so far, in bytes.
uint64_t PeakMemory() {
    // ru_maxrss is a high-water mark in units of 1024 bytes on Linux. It never falls, so memory
    // taken and given back between two calls still shows once it passes the earlier peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

// The last `n` bytes of the game's file as a reader of the game sees it, and its size.
std::string Tail(const std::string& path, long n, long* size) {
    // When the open fails, *size is left as it was, so callers set it beforehand.
    FILE* file = plat::OpenFile(path, "rb");
    if (!file) return "(cannot be opened)";
    std::fseek(file, 0, SEEK_END);
    *size = std::ftell(file);
    std::fseek(file, -n, SEEK_END);
    std::string text(static_cast<size_t>(n), '\0');
    // Cut to what was really read, so a short read shows as a shorter string and not as trailing
    // zero bytes.
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

TEST(Overlay, AnAppendToAVeryLargeFileCostsWhatItAppends) {
    constexpr off_t kLogSize = off_t{1} << 30;
    constexpr uint64_t kBound = 64 << 20;  // far below the log, far above what an append holds
    const std::string line = "a schedule cannot be read\n";
    for (const plat::Overlay kind : kOverlays) {
        SCOPED_TRACE(NameOf(kind));
        OverlayFolders folders(kind);
        // A log grown large over the years, of holes but for its last line.
        {
            // truncate lengthens the empty file without writing data, which leaves a hole of 1 GiB
            // less 4 bytes. The 4 bytes of "end\n" then bring the size to exactly kLogSize.
            std::ofstream(folders.game / "VECAnalizy.txt") << "";
            ASSERT_EQ(truncate((folders.game / "VECAnalizy.txt").c_str(), kLogSize - 4), 0);
            std::ofstream(folders.game / "VECAnalizy.txt", std::ios::app) << "end\n";
        }
        struct stat st;
        ASSERT_EQ(stat((folders.game / "VECAnalizy.txt").c_str(), &st), 0);
        // st_blocks counts units of 512 bytes whatever the file system's block size, so this is
        // the space really taken, while st_size counts the holes too.
        if (static_cast<uint64_t>(st.st_blocks) * 512 > kBound)
            GTEST_SKIP() << kNoHoles << " (a log of 1 GiB would be written whole)";
        const auto gameBefore = vumi_test::FolderListing(folders.game);
        // Taken after the listing, so that whatever memory the listing needed is already in the
        // peak and is not counted against the append.
        const uint64_t before = PeakMemory();
        FILE* log = plat::OpenFile("VECAnalizy.txt", "ab");
        ASSERT_NE(log, nullptr);
        std::fputs(line.c_str(), log);
        EXPECT_EQ(std::fclose(log), 0);
        EXPECT_LT(PeakMemory(), before + kBound) << "the old log was taken into memory";
        long size = 0;
        // The line has 26 bytes, so the last 30 must be the old ending followed by the new line,
        // in a file of 1073741824 + 26 = 1073741850 bytes.
        EXPECT_EQ(Tail("VECAnalizy.txt", 4 + static_cast<long>(line.size()), &size), "end\n" + line);
        EXPECT_EQ(size, kLogSize + static_cast<long>(line.size()));
        EXPECT_EQ(vumi_test::FolderListing(folders.game), gameBefore) << "the game folder is only read";
        // Only this kind leaves a file in the save folder to measure; its size must be that of the
        // whole log while its blocks stay few.
        if (kind == plat::Overlay::Folder) {
            ASSERT_EQ(stat((folders.save / "VECAnalizy.txt").c_str(), &st), 0);
            EXPECT_EQ(st.st_size, kLogSize + static_cast<off_t>(line.size()));
            EXPECT_LT(static_cast<uint64_t>(st.st_blocks) * 512, kBound) << "the holes were written out";
        }
    }
}

// Each line has its own open, write and close, so the threads compete over the first append to the
// game's log as well as over the later ones. With the old line, 4 × 300 + 1 = 1201 lines must be
// there.
TEST(Overlay, AppendsFromManyThreadsAllStay) {
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    for (const plat::Overlay kind : kOverlays) {
        SCOPED_TRACE(NameOf(kind));
        OverlayFolders folders(kind);
        std::ofstream(folders.game / "VECAnalizy.txt") << "old\n";
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i) {
                    FILE* log = plat::OpenFile("VECAnalizy.txt", "ab");
                    // A thread that cannot open the log just stops; its missing lines then fail
                    // the comparison at the end.
                    if (!log) return;
                    std::fprintf(log, "thread %d line %d\n", t, i);
                    std::fclose(log);
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        std::vector<std::string> expected{"old"};
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kLines; ++i)
                expected.push_back("thread " + std::to_string(t) + " line " + std::to_string(i));
        std::vector<std::string> lines;
        FILE* log = plat::OpenFile("VECAnalizy.txt", "rb");
        ASSERT_NE(log, nullptr);
        for (char buffer[64]; std::fgets(buffer, sizeof buffer, log);)
            lines.emplace_back(buffer, std::strcspn(buffer, "\n"));
        std::fclose(log);
        // The order between threads is left to chance, so both lists are sorted. Duplicates stay
        // in, which makes a line written twice fail just as a lost one does.
        std::sort(expected.begin(), expected.end());
        std::sort(lines.begin(), lines.end());
        // Compared inside EXPECT_TRUE so that a failure prints two counts rather than two lists of
        // 1201 lines.
        EXPECT_TRUE(lines == expected) << lines.size() << " lines of " << expected.size();
    }
}

TEST(Overlay, AGamePathNeverLeavesTheOverlay) {
    struct Case {
        const char* path;
        const char* lands;  // where in the overlay it is written; null when it is refused
    };
    // The steps are counted along the path: "data/../../outside.txt" goes down one and up two, so
    // it ends above the game folder, while "data/../Config.inf" comes back to it. The folder x is
    // never made, so "data/./x/../score.dat" has to be resolved from its text, not by walking the
    // disk.
    const Case cases[] = {
        {"../outside.txt", nullptr},          {"..\\outside.txt", nullptr},
        {"data/../../outside.txt", nullptr},  {"./data/../..", nullptr},
        {"data/../Config.inf", "Config.inf"}, {"data/./x/../score.dat", "data/score.dat"},
    };
    for (const plat::Overlay kind : kOverlays) {
        SCOPED_TRACE(NameOf(kind));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            // New folders for each case, so that nothing written for one path can be found under
            // the next.
            OverlayFolders folders(kind);
            fs::create_directories(folders.game / "data");
            const auto rootBefore = vumi_test::FolderListing(folders.root.Path());
            // Cleared so that the EACCES expected below can only have been set after this point.
            errno = 0;
            FILE* file = plat::OpenFile(c.path, "wb");
            if (file) std::fputs("written", file);
            if (file) std::fclose(file);
            // The same path is tried through the second way of writing. Where both succeed, this
            // one comes last, so the file must read "replaced" and not "written".
            const plat::ReplaceResult replaced = plat::ReplaceFile(c.path, "replaced", 8);
            if (!c.lands) {
                EXPECT_EQ(file, nullptr);
                EXPECT_EQ(replaced, plat::ReplaceResult::NotCreated);
                EXPECT_EQ(errno, EACCES);
            } else {
                EXPECT_NE(file, nullptr);
                EXPECT_EQ(replaced, plat::ReplaceResult::Replaced);
                std::vector<uint8_t> bytes;
                EXPECT_TRUE(plat::ReadFileWithin(c.lands, 100, &bytes));
                EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "replaced");
            }
            // Nothing changed outside the save folder, and nothing at all but what is written there.
            const auto outsideSave = [](std::map<std::string, std::string> listing) {
                // The listing is a copy, so entries can be erased from it. erase returns the next
                // entry, which is why the loop has no step of its own; the slash in the prefix
                // keeps a name such as "savegame" in the listing.
                for (auto it = listing.begin(); it != listing.end();)
                    it = it->first == "save" || it->first.rfind("save/", 0) == 0 ? listing.erase(it)
                                                                                 : std::next(it);
                return listing;
            };
            const auto rootAfter = vumi_test::FolderListing(folders.root.Path());
            // Only the folder kind with an accepted path may change the disk, and then only under
            // save. In memory, or when the path is refused, the whole tree must be as it was, the
            // save folder included.
            if (kind == plat::Overlay::Folder && c.lands) {
                EXPECT_EQ(outsideSave(rootAfter), outsideSave(rootBefore));
            } else {
                EXPECT_EQ(rootAfter, rootBefore);
            }
        }
    }
}

TEST(Overlay, AnEmptyFileOfTheOverlayReadsEmpty) {
    for (const plat::Overlay kind : kOverlays) {
        SCOPED_TRACE(NameOf(kind));
        OverlayFolders folders(kind);
        // An empty file has to stay distinct from a missing one: it opens, ends at once, and can
        // be appended to.
        ASSERT_EQ(plat::ReplaceFile("empty.txt", "", 0), plat::ReplaceResult::Replaced);
        FILE* file = plat::OpenFile("empty.txt", "rb");
        ASSERT_NE(file, nullptr);
        char byte;
        EXPECT_EQ(std::fread(&byte, 1, 1, file), 0u);
        EXPECT_TRUE(std::feof(file));
        std::fclose(file);
        // Opened and closed with nothing written, which must neither fail nor add a byte.
        FILE* appended = plat::OpenFile("empty.txt", "ab");
        ASSERT_NE(appended, nullptr);
        EXPECT_EQ(std::fclose(appended), 0);
        // Starts with one byte in it, so that an empty result shows the call cleared the vector.
        // The limit of 0 still admits a file of 0 bytes.
        std::vector<uint8_t> bytes{1};
        EXPECT_TRUE(plat::ReadFileWithin("empty.txt", 0, &bytes));
        EXPECT_TRUE(bytes.empty());
    }
}

// Appends a line to the game's log and says whether it was written and closed.
bool AppendToTheLog(const std::string& line) {
    FILE* log = plat::OpenFile("VECAnalizy.txt", "ab");
    if (!log) return false;
    // A short line may stay in the stream's buffer until the close, so success needs both results.
    // fclose stands first in the && below so that the log is closed even when fputs failed.
    const bool put = std::fputs(line.c_str(), log) >= 0;
    return std::fclose(log) == 0 && put;
}

TEST(Overlay, AnAppendInAFolderNeverWritesThroughALinkAndCostsWhatItAppends) {
    constexpr off_t kLarge = off_t{1} << 30;
    constexpr uint64_t kBound = 64 << 20;
    const std::string line = "a schedule cannot be read\n";
    struct Case {
        const char* what;
        bool symbolic;
        off_t holes;  // in front of the other file's last line
    };
    const Case cases[] = {
        {"a hard link", false, 0},
        {"a symbolic link", true, 0},
        {"a symbolic link to a log of 1 GiB of holes", true, kLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverlayFolders folders(plat::Overlay::Folder);
        // Beside the game and save folders, not in either, so any change to it means that the
        // append followed the link.
        const fs::path outside = folders.root.Path() / "elsewhere.txt";
        std::ofstream(outside) << "";
        // With 0 holes this changes nothing and the file is just its 15-byte line; with kLarge the
        // line follows 1 GiB of hole, for a size of 1073741839.
        ASSERT_EQ(truncate(outside.c_str(), c.holes), 0);
        std::ofstream(outside, std::ios::app) << "not the game's\n";
        struct stat st;
        ASSERT_EQ(stat(outside.c_str(), &st), 0);
        if (static_cast<uint64_t>(st.st_blocks) * 512 > kBound) GTEST_SKIP() << kNoHoles;
        const off_t outsideSize = st.st_size;
        const fs::path log = folders.save / "VECAnalizy.txt";
        if (c.symbolic) {
            fs::create_symlink(outside, log);
        } else {
            fs::create_hard_link(outside, log);
        }
        const uint64_t before = PeakMemory();
        ASSERT_TRUE(AppendToTheLog(line));
        EXPECT_LT(PeakMemory(), before + kBound) << "the linked file was taken into memory";
        ASSERT_EQ(stat(outside.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, outsideSize) << "the append went through the link";
        long size = 0;
        EXPECT_EQ(Tail(outside.string(), 15, &size), "not the game's\n");
        // lstat looks at the name itself, where stat would follow a symbolic link. A regular file
        // with one name rules out both kinds: a hard link would still count two.
        ASSERT_EQ(lstat(log.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << "the link is still there";
        // The old content is carried over into the copy: without holes that is 15 + 26 = 41 bytes.
        EXPECT_EQ(st.st_size, outsideSize + static_cast<off_t>(line.size()));
        EXPECT_LT(static_cast<uint64_t>(st.st_blocks) * 512, kBound) << "the holes were written out";
        EXPECT_EQ(Tail("VECAnalizy.txt", 15 + static_cast<long>(line.size()), &size),
                  "not the game's\n" + line);
    }
}

// Two first appends at once where a link stands at the log's name: the link is replaced by one copy,
// and both lines are in it.
TEST(Overlay, TwoFirstAppendsAtOnceOverALinkKeepBothLines) {
    // Whether the two appends collide depends on timing, so the race is run many times.
    constexpr int kRounds = 100;
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "a symbolic link" : "a hard link");
        OverlayFolders folders(plat::Overlay::Folder);
        const fs::path outside = folders.root.Path() / "elsewhere.txt";
        const fs::path log = folders.save / "VECAnalizy.txt";
        int lost = 0;
        for (int round = 0; round < kRounds; ++round) {
            // Removes the last round's copy, as a link cannot be made over an existing name; in
            // the first round there is nothing to remove, which is no error.
            fs::remove(log);
            std::ofstream(outside) << "not the game's\n";
            if (symbolic) {
                fs::create_symlink(outside, log);
            } else {
                fs::create_hard_link(outside, log);
            }
            // A latch counts down only once, so each round has a new one. It holds the first
            // thread until the second is there, so that their opens fall close together.
            std::latch start(2);
            bool appended[2] = {};
            std::vector<std::thread> threads;
            for (int t = 0; t < 2; ++t) {
                // t is captured by value because the loop goes on changing it. Each thread writes
                // only its own element of appended, which is read after both have been joined.
                threads.emplace_back([&, t] {
                    start.arrive_and_wait();
                    appended[t] = AppendToTheLog("thread " + std::to_string(t) + "\n");
                });
            }
            for (std::thread& thread : threads) thread.join();
            ASSERT_TRUE(appended[0] && appended[1]);
            const std::string text = vumi_test::ReadFile(log);
            // Either thread may come first, so both orders are right; any other text adds one to
            // the count.
            lost += text != "not the game's\nthread 0\nthread 1\n" &&
                    text != "not the game's\nthread 1\nthread 0\n";
            ASSERT_EQ(vumi_test::ReadFile(outside), "not the game's\n") << "appended through the link";
        }
        EXPECT_EQ(lost, 0) << "rounds of " << kRounds << " that lost a line";
    }
}

// A symbolic link at the log's name that leads nowhere, or only to itself, is replaced by a new log.
TEST(Overlay, ALinkThatLeadsNowhereIsReplacedByANewLog) {
    struct Case {
        const char* what;
        const char* to;  // under the save folder
    };
    // Each fails to resolve in its own way: the target is missing, the link names itself, or the
    // path uses a plain file as a folder.
    const Case cases[] = {{"a dangling link", "nowhere.txt"},
                          {"a loop", "VECAnalizy.txt"},
                          {"a link through a file", "VECAnalizy.txt.old/x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverlayFolders folders(plat::Overlay::Folder);
        std::ofstream(folders.save / "VECAnalizy.txt.old") << "a file";
        const fs::path log = folders.save / "VECAnalizy.txt";
        fs::create_symlink(folders.save / c.to, log);
        EXPECT_TRUE(AppendToTheLog("a line\n"));
        struct stat st;
        ASSERT_EQ(lstat(log.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << "the link is still there";
        // The game folder holds no log here and the link led to no content, so the new line is all
        // there is.
        EXPECT_EQ(vumi_test::ReadFile(log), "a line\n");
        // Opening through the dangling link to write would have created its target.
        EXPECT_FALSE(fs::exists(folders.save / "nowhere.txt"));
    }
}

TEST(Overlay, TheFirstCopyOfALogStaysSparseWhereItsFileSystemTellsNoHoles) {
    // Zeros written out look to the copy as a file system that tells no holes makes every file
    // look: all data.
    constexpr size_t kZeros = 8 << 20;
    OverlayFolders folders(plat::Overlay::Folder);
    {
        // The inner block closes the stream, so all the zeros are in the file before the append
        // copies it.
        std::ofstream game(folders.game / "VECAnalizy.txt", std::ios::binary);
        const std::string zeros(kZeros, '\0');
        game << zeros << "end\n";
    }
    ASSERT_TRUE(AppendToTheLog("more\n"));
    struct stat st;
    ASSERT_EQ(stat((folders.save / "VECAnalizy.txt").c_str(), &st), 0);
    // The 9 bytes are "end\n" and "more\n", 4 + 5. Under 2 MiB may be taken on disk for the 8 MiB
    // of zeros.
    EXPECT_EQ(st.st_size, static_cast<off_t>(kZeros + 9));
    EXPECT_LT(static_cast<uint64_t>(st.st_blocks) * 512, kZeros / 4) << "the zeros were written out";
    long size = 0;
    EXPECT_EQ(Tail("VECAnalizy.txt", 9, &size), "end\nmore\n");
}

TEST(Overlay, AnAppendersPlaceIsTheEndOfTheFile) {
    for (const plat::Overlay kind : kOverlays) {
        SCOPED_TRACE(NameOf(kind));
        OverlayFolders folders(kind);
        std::ofstream(folders.game / "VECAnalizy.txt") << std::string(100, 'o');
        FILE* log = plat::OpenFile("VECAnalizy.txt", "ab");
        ASSERT_NE(log, nullptr);
        ASSERT_EQ(std::fseek(log, 0, SEEK_END), 0);
        // The position counts the old content even though this stream has written nothing yet; ten
        // more bytes must then move it to 110, before any close.
        EXPECT_EQ(std::ftell(log), 100);
        std::fputs("0123456789", log);
        EXPECT_EQ(std::ftell(log), 110);
        EXPECT_EQ(std::fclose(log), 0);
    }
}

TEST(Overlay, WhatIsNoFileInTheGameFolderIsNoFailureToAppendTo) {
    for (const plat::Overlay kind : kOverlays) {
        SCOPED_TRACE(NameOf(kind));
        OverlayFolders folders(kind);
        // A pipe opened for reading waits until someone opens it for writing, so a copy that
        // simply opened the old log would hang here.
        ASSERT_EQ(mkfifo((folders.game / "VECAnalizy.txt").c_str(), 0600), 0);
        // The test looks at growth, not at an empty list, since earlier writes in the same process
        // may have left entries.
        const size_t failedBefore = plat::FailedWrites().size();
        EXPECT_TRUE(AppendToTheLog("a line\n"));
        EXPECT_EQ(plat::FailedWrites().size(), failedBefore);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(plat::ReadFileWithin("VECAnalizy.txt", 100, &bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a line\n");
    }
}

TEST(Overlay, AFolderThatCannotBeMadeIsNamedWithItsOwnReason) {
    OverlayFolders folders(plat::Overlay::Folder);
    // The refusal is set up in a child process, so that it ends there and does not reach the tests
    // that follow.
    const pid_t pid = fork();
    if (pid == 0) {
        // As in a save folder on a read-only file system.
        if (!vumi_test::RefuseNewFolders(EROFS)) _exit(2);
        errno = 0;
        // The save folder has no "data" yet, so the write must first make it, and that is the step
        // refused. errno has to keep that step's reason until it is checked.
        const bool refused = plat::ReplaceFile("data/score.dat", "x", 1) == plat::ReplaceResult::NotCreated;
        _exit(refused && errno == EROFS ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status has a meaning only after a normal exit, so WIFEXITED is asked first; a child
    // ended by a signal fails as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not told as a read-only file system";
}

}  // namespace
