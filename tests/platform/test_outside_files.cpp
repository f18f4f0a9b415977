// Files from outside: only regular files are read, and rewritten files are replaced whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/file_size_limit.h"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, removed with everything in it.
struct Scratch {
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "vumi-files-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }
    fs::path dir;
};

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RegularFiles, AnythingButARegularFileFailsAtOnce) {
    Scratch s;
    ASSERT_FALSE(s.dir.empty());
    Write(s.dir / "plain", "12345");
    fs::create_directory(s.dir / "folder");
    ASSERT_EQ(mkfifo((s.dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink(s.dir / "fifo", s.dir / "to_fifo");
    fs::create_symlink(s.dir / "plain", s.dir / "to_plain");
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
        const std::string path = c.name[0] == '/' ? c.name : (s.dir / c.name).string();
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
        FILE* g = plat::OpenFile(c.name[0] == '/' ? path : (s.dir / c.name).string(), "rb");
        EXPECT_EQ(g != nullptr, c.opens);
        if (g) std::fclose(g);
    }
    FILE* upper = plat::OpenFile((s.dir / "FOLDER").string(), "rb");
    EXPECT_EQ(upper, nullptr);
}

// Writers open as the readers do: a FIFO (read at its other end or not) or a folder in place of
// the file fails at once, and a regular file is made, appended to or emptied as fopen would.
TEST(RegularFiles, WritersOpenRegularFilesOnlyAndNeverBlock) {
    Scratch s;
    ASSERT_FALSE(s.dir.empty());
    ASSERT_EQ(mkfifo((s.dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(s.dir / "folder");
    alarm(60);  // an open that blocks ends the suite here instead of hanging it
    for (const char* mode : {"wb", "ab", "a", "r+b"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(plat::OpenFile((s.dir / "fifo").string(), mode), nullptr);
        EXPECT_EQ(plat::OpenFile((s.dir / "folder").string(), mode), nullptr);
    }
    const int reader = open((s.dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const char* mode : {"wb", "ab"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(plat::OpenFile((s.dir / "fifo").string(), mode), nullptr) << "someone reads it";
    }
    close(reader);
    alarm(0);
    const fs::path log = s.dir / "log.txt";
    for (const char* text : {"one", "two"}) {
        FILE* f = plat::OpenFile(log.string(), "ab");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    EXPECT_EQ(Read(log), "onetwo");
    FILE* f = plat::OpenFile(log.string(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(Read(log), "new");
}

TEST(RegularFiles, ABoundedOpenRefusesALargerFileUnread) {
    Scratch s;
    ASSERT_FALSE(s.dir.empty());
    Write(s.dir / "Ten", "0123456789");
    for (uint64_t largest : {uint64_t{9}, uint64_t{10}, uint64_t{11}}) {
        SCOPED_TRACE(largest);
        errno = 0;
        // The name still matches without case.
        FILE* f = plat::OpenFileWithin((s.dir / "TEN").string(), largest);
        EXPECT_EQ(f != nullptr, largest >= 10);
        if (f) {
            EXPECT_EQ(std::fgetc(f), '0');
            std::fclose(f);
        } else {
            EXPECT_EQ(errno, EFBIG);
        }
    }
    EXPECT_EQ(plat::OpenFileWithin((s.dir / "missing").string(), 100), nullptr);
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
    Scratch s;
    ASSERT_FALSE(s.dir.empty());
    Write(s.dir / "Ten", "0123456789");
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(plat::ReadFileWithin((s.dir / "TEN").string(), 10, &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
    errno = 0;
    EXPECT_FALSE(plat::ReadFileWithin((s.dir / "Ten").string(), 9, &bytes));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(plat::ReadFileWithin((s.dir / "missing").string(), 100, &bytes));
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

TEST(ReplaceFile, ReplacesWholeKeepsThePermissionsAndLeavesNoTemporary) {
    Scratch s;
    const fs::path path = s.dir / "score.dat";
    Write(path, "old contents");
    chmod(path.c_str(), 0640);
    ASSERT_EQ(plat::ReplaceFile(path.string(), "new", 3), plat::ReplaceResult::Replaced);
    EXPECT_EQ(Read(path), "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(s.dir), std::vector<std::string>{"score.dat"});
    // A file that was not there is made.
    ASSERT_EQ(plat::ReplaceFile((s.dir / "fresh").string(), "", 0), plat::ReplaceResult::Replaced);
    EXPECT_EQ(Read(s.dir / "fresh"), "");
}

TEST(ReplaceFile, WhatAnInterruptedSaveLeftIsRemovedAndNeverFollowed) {
    Scratch s;
    const fs::path path = s.dir / "Config.inf";
    Write(path, "A=1\n");
    Write(s.dir / "elsewhere", "not ours");
    struct Case {
        const char* what;
        void (*leave)(const fs::path& temporary, const fs::path& dir);
    };
    const Case cases[] = {
        {"a half-written file", [](const fs::path& t, const fs::path&) { Write(t, "A="); }},
        {"a link to another file",
         [](const fs::path& t, const fs::path& d) { fs::create_symlink(d / "elsewhere", t); }},
        {"a dangling link",
         [](const fs::path& t, const fs::path& d) { fs::create_symlink(d / "nowhere", t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.leave(fs::path(path.string() + ".tmp"), s.dir);
        ASSERT_EQ(plat::ReplaceFile(path.string(), "B=2\n", 4), plat::ReplaceResult::Replaced);
        EXPECT_EQ(Read(path), "B=2\n");
        EXPECT_EQ(Read(s.dir / "elsewhere"), "not ours");
        EXPECT_FALSE(fs::exists(s.dir / "nowhere"));
        EXPECT_EQ(Entries(s.dir), (std::vector<std::string>{"Config.inf", "elsewhere"}));
    }
}

TEST(ReplaceFile, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    Scratch s;
    const fs::path path = s.dir / "score.dat";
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
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(Entries(s.dir), std::vector<std::string>{"score.dat"});
    {
        SCOPED_TRACE("no file can be made at the temporary name");
        fs::create_directories(s.dir / "score.dat.tmp" / "inside");
        EXPECT_EQ(plat::ReplaceFile(path.string(), data.data(), data.size()),
                  plat::ReplaceResult::NotCreated);
        EXPECT_EQ(Read(path), old);
        fs::remove_all(s.dir / "score.dat.tmp");
    }
    {
        SCOPED_TRACE("the folder is missing");
        EXPECT_EQ(plat::ReplaceFile((s.dir / "gone" / "x").string(), "1", 1),
                  plat::ReplaceResult::NotCreated);
        EXPECT_EQ(errno, ENOENT);
    }
    if (geteuid() != 0) {
        SCOPED_TRACE("the folder is read-only");
        chmod(s.dir.c_str(), 0555);
        EXPECT_EQ(plat::ReplaceFile(path.string(), "1", 1), plat::ReplaceResult::NotCreated);
        chmod(s.dir.c_str(), 0700);
        EXPECT_EQ(Read(path), old);
    }
    EXPECT_EQ(Entries(s.dir), std::vector<std::string>{"score.dat"});
}

}  // namespace
