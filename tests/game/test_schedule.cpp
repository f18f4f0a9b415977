// The schedule reader: number parsing, line splitting, loading and the per-frame scan.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/enemies/schedule.h"
#include "game/services/flag_class.h"
#include "platform/backend.h"
#include "tests/support/files.h"
#include "tests/support/temp_files.h"

namespace {

struct ParseCase {
    const char* text;
    std::vector<int32_t> expected;
    int32_t count;
};

TEST(ScheduleParse, NumberParserRules) {
    const ParseCase cases[] = {
        {"1,2,3", {1, 2, 3}, 3},
        {"12 ,5", {120, 5}, 2},               // a blank before a comma multiplies by ten
        {" 12,5", {12, 5}, 2},                // a leading blank adds nothing
        {"7 8", {7}, 1},                      // a blank after the last number ends it
        {"100,5,-3,7", {100, 5, -3, -7}, 4},  // the sign carries into the last number
        {"-,3", {0, -3}, 2},
        {"4-2,1", {-42, -1}, 2},
        {"abc", {0}, 1},
        {"", {0}, 1},
        {",,,", {0, 0, 0, 0}, 4},
        {"3\n", {3}, 1},
        {"4294967297", {1}, 1},  // wraps instead of overflowing
        {"4294967298,", {2, 0}, 2},
    };
    for (const ParseCase& c : cases) {
        int32_t out[VumiEnemyControl::kMaxNumbers];
        const int32_t count = VumiEnemyControl::ParseNumbers(c.text, out);
        EXPECT_EQ(count, c.count) << c.text;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(out[i], c.expected[i]) << c.text << " #" << i;
        for (size_t i = c.expected.size(); i < VumiEnemyControl::kMaxNumbers; ++i) EXPECT_EQ(out[i], 0);
    }
}

TEST(ScheduleParse, KeepsAtMostEighteenNumbers) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += std::to_string(i) + (i < 30 ? "," : "");
    int32_t out[VumiEnemyControl::kMaxNumbers];
    EXPECT_EQ(VumiEnemyControl::ParseNumbers(text.c_str(), out), 18);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[17], 18);
}

TEST(ScheduleParse, LineLettersAndSpawnCount) {
    VumiEnemyControl control;
    const ScheduleCommand comment = control.ParseLine(";1,2,3");
    EXPECT_EQ(comment.letter, ';');
    EXPECT_EQ(comment.numbers[0], 0);
    const ScheduleCommand other = control.ParseLine("X1,2");
    EXPECT_EQ(other.letter, 0);
    EXPECT_EQ(other.numbers[0], 0);
    EXPECT_EQ(control.ParseLine("\n").letter, 0);
    EXPECT_EQ(control.ParseLine("S5,9").numbers[1], 9);
    for (const char* spawn : {"T1", "R1,2", "N1,2", "F1,2"})
        EXPECT_EQ(control.ParseLine(spawn).letter, spawn[0]);
    EXPECT_EQ(control.spawnCount, 4);
}

class ScheduleFiles : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SelectBackend(plat::BackendKind::Headless);
        previous = std::filesystem::current_path();
        dir = folder.Path();
        ASSERT_FALSE(dir.empty());
        std::filesystem::current_path(dir);
    }
    void TearDown() override { std::filesystem::current_path(previous); }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    std::string LogBytes() { return vumi_test::ReadFile(VumiEnemyControl::kErrorLog); }
    const vumi_test::TempFolder folder{"vumi-schedule"};
    std::filesystem::path previous;
    std::filesystem::path dir;
};

TEST_F(ScheduleFiles, LinesSplitAtTheirLimitAndCrLfReadsAsLf) {
    VumiEnemyControl control;
    // 253 characters and a CR LF: one line, as the line end takes no room.
    const std::string full = ";" + std::string(252, 'x');
    Write("crlf.ves", full + "\r\nT9,1\r\n");
    ASSERT_TRUE(control.Load("crlf.ves"));
    EXPECT_EQ(control.lineCount, 2);
    EXPECT_EQ(control.commands[1].letter, 'T');
    EXPECT_EQ(control.commands[1].numbers[1], 1);

    // A longer line goes on as a line of its own, led by its 255th character.
    Write("long.ves", ";" + std::string(253, 'x') + "T7,42\n");
    ASSERT_TRUE(control.Load("long.ves"));
    EXPECT_EQ(control.lineCount, 2);
    EXPECT_EQ(control.spawnCount, 1);
    EXPECT_EQ(control.commands[1].numbers[0], 7);
    EXPECT_EQ(control.commands[1].numbers[1], 42);

    // 254 characters and a line end: the line end alone is an ignored line.
    Write("edge.ves", ";" + std::string(253, 'x') + "\nT1\n");
    ASSERT_TRUE(control.Load("edge.ves"));
    EXPECT_EQ(control.lineCount, 3);
    EXPECT_EQ(control.commands[1].letter, 0);
}

TEST_F(ScheduleFiles, ReadsNoMoreThan1024Lines) {
    std::string text;
    for (int i = 0; i < 1100; ++i) {
        text += 'T';
        text += std::to_string(i);
        text += ",1\n";
    }
    Write("many.ves", text);
    VumiEnemyControl control;
    ASSERT_TRUE(control.Load("many.ves"));
    EXPECT_EQ(control.lineCount, 1024);
    EXPECT_EQ(control.spawnCount, 1024);
}

TEST_F(ScheduleFiles, FailedLoadLogsAndLeavesNoOldCommands) {
    Write("good.ves", "T5,1\nT6,2\n");
    VumiEnemyControl control;
    ASSERT_TRUE(control.Load("good.ves"));
    EXPECT_EQ(control.spawnCount, 2);
    EXPECT_FALSE(control.Load("missing.ves"));
    EXPECT_EQ(control.lineCount, 0);
    EXPECT_EQ(control.spawnCount, 0);
    uint8_t digest[16];
    std::memset(digest, 0xAB, sizeof digest);
    EXPECT_FALSE(control.LoadWithDigest("missing.ves", digest));
    for (uint8_t b : digest) EXPECT_EQ(b, 0xAB);
    const std::string once(VumiEnemyControl::kLoadFailed);
    ASSERT_EQ(once.size(), 22u);
    EXPECT_EQ(LogBytes(), once + once);
}

// The log names no file, so a schedule that cannot be read is also told on stderr by its name and
// why, once a run: a stage played again reads it again, and the log goes on as it always has. The
// names are this test's own, since the run is the test program's.
TEST_F(ScheduleFiles, AScheduleThatCannotBeReadIsToldOnceARun) {
    std::filesystem::create_directory("told-folder.ves");
    Write("told-large.ves", "T5,1\n");
    ASSERT_EQ(truncate("told-large.ves", static_cast<off_t>(VumiEnemyControl::kLargestFile + 1)), 0);
    Write("told-good.ves", "T5,1\n");
    struct Case {
        const char* path;
        std::string why;  // "" for a file that is read
    };
    const Case cases[] = {
        {"told-missing.ves", "there is no such file"},
        {"told-folder.ves", "it is no regular file"},
        {"told-large.ves", "it is larger than the 1048576 bytes allowed"},
        {"told-good.ves", ""},
    };
    const std::string once(VumiEnemyControl::kLoadFailed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::filesystem::remove(VumiEnemyControl::kErrorLog);
        VumiEnemyControl control;
        uint8_t digest[16] = {};
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(control.LoadWithDigest(c.path, digest), c.why.empty());
        const std::string first = ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(control.Load(c.path), c.why.empty());
        EXPECT_EQ(control.LoadWithDigest(c.path, digest), c.why.empty());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "told once a run";
        EXPECT_EQ(first, c.why.empty() ? ""
                                       : std::string("stage schedule: cannot read ") + c.path + ": " + c.why +
                                             "; the stage plays without its scheduled enemies\n");
        EXPECT_EQ(LogBytes(), c.why.empty() ? "" : once + once + once) << "the log as it always was";
    }
}

// A file larger than any schedule is refused before it is read, as one that cannot be opened: a
// short schedule at the front of a sparse file of that size.
TEST_F(ScheduleFiles, FilesLargerThanAnyScheduleAreRefusedUnread) {
    struct Case {
        const char* what;
        uint64_t size;
        bool loads;
    };
    const Case cases[] = {
        {"as large as a schedule may be", VumiEnemyControl::kLargestFile, true},
        {"a byte larger", VumiEnemyControl::kLargestFile + 1, false},
        {"2 GB", uint64_t{2} << 30, false},
    };
    const std::string once(VumiEnemyControl::kLoadFailed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(VumiEnemyControl::kErrorLog);
        Write("large.ves", "T5,1\nT6,2\n");
        ASSERT_EQ(truncate("large.ves", static_cast<off_t>(c.size)), 0);
        VumiEnemyControl control;
        uint8_t digest[16] = {};
        EXPECT_EQ(control.LoadWithDigest("large.ves", digest), c.loads);
        EXPECT_EQ(control.spawnCount, c.loads ? 2 : 0);
        EXPECT_EQ(control.Load("large.ves"), c.loads);
        EXPECT_EQ(LogBytes(), c.loads ? "" : once + once);
    }
}

// The log is opened as the readers open their files: a FIFO in its place (no one reading it, or
// someone waiting at the other end) is a log that cannot be opened, at once.
TEST_F(ScheduleFiles, AFifoInPlaceOfTheErrorLogNeverBlocks) {
    ASSERT_EQ(mkfifo(VumiEnemyControl::kErrorLog, 0600), 0);
    alarm(60);  // a reader that blocks ends the suite here instead of hanging it
    VumiEnemyControl control;
    EXPECT_FALSE(control.Load("missing.ves"));
    EXPECT_FALSE(control.LogLoadError("x"));
    const int reader = open(VumiEnemyControl::kErrorLog, O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(control.Load("missing.ves"));
    EXPECT_FALSE(control.LogLoadError("x"));
    char byte;
    EXPECT_LE(read(reader, &byte, 1), 0) << "nothing is written into the FIFO";
    close(reader);
    alarm(0);
}

TEST_F(ScheduleFiles, DigestIsTheFilesMd5) {
    Write("abc.ves", "abc");
    VumiEnemyControl control;
    uint8_t digest[16] = {};
    ASSERT_TRUE(control.LoadWithDigest("abc.ves", digest));
    const uint8_t expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                  0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(std::memcmp(digest, expected, 16), 0);
    EXPECT_EQ(control.lineCount, 1);
}

// A loaded schedule scanned against group counters the test sets by hand.
class ScheduleScan : public ::testing::Test {
protected:
    void Load(const std::vector<std::string>& lines) {
        control.spawnCount = 0;
        int32_t i = 0;
        for (const std::string& l : lines) control.commands[i++] = control.ParseLine(l.c_str());
        control.lineCount = i;
    }
    // The states (field 12) of the spawns due on the frame, in order.
    std::vector<int32_t> Due(int32_t frame) {
        std::vector<int32_t> out;
        EnemyRecord r{};
        for (bool f = control.FirstSpawn(&r, frame, flags.Counts(), flags.ClearedFrames()); f;
             f = control.NextSpawn(&r, frame, flags.Counts(), flags.ClearedFrames()))
            out.push_back(r.state);
        return out;
    }
    static std::string Spawn(const std::string& head, int32_t state) {
        return head + ",0,0,0,0,0,0,0,0,0,3,10,0," + std::to_string(state) + ",0";
    }
    VumiEnemyControl control;
    VumiFlagClass flags;
};

TEST_F(ScheduleScan, SpawnLineFillsTheRecord) {
    Load({"T120,12000,-1000,25600,0,300,0,0,0,0,5,10,0,0,64"});
    EnemyRecord r{};
    EXPECT_FALSE(control.FirstSpawn(&r, 119, flags.Counts(), flags.ClearedFrames()));
    ASSERT_TRUE(control.FirstSpawn(&r, 120, flags.Counts(), flags.ClearedFrames()));
    EXPECT_EQ(r.x, 12000);
    EXPECT_EQ(r.y, -1000);
    EXPECT_EQ(r.z, 25600);
    EXPECT_EQ(r.vy, 300);
    EXPECT_EQ(r.type, 5);
    EXPECT_EQ(r.hp, 10);
    EXPECT_EQ(r.group, 0);
    EXPECT_EQ(r.angle, 64);
    EXPECT_FALSE(control.NextSpawn(&r, 120, flags.Counts(), flags.ClearedFrames()));
    EXPECT_FALSE(control.FirstSpawn(&r, 121, flags.Counts(), flags.ClearedFrames()));

    Load({"T120 ,1"});
    EXPECT_TRUE(control.FirstSpawn(&r, 1200, flags.Counts(), flags.ClearedFrames()));
}

TEST_F(ScheduleScan, WindowsAndConditionsApplyInFileOrder) {
    Load({"S100,200", Spawn("T99", 1), Spawn("T100", 2), Spawn("T200", 3), Spawn("T201", 4), "E",
          Spawn("T201", 5)});
    EXPECT_TRUE(Due(99).empty());
    EXPECT_EQ(Due(100), std::vector<int32_t>{2});
    EXPECT_EQ(Due(200), std::vector<int32_t>{3});
    EXPECT_EQ(Due(201), std::vector<int32_t>{5});

    // A window line inside a closed window still opens its own.
    Load({"S100,200", Spawn("T350", 1), "S300,400", Spawn("T350", 2)});
    EXPECT_EQ(Due(350), std::vector<int32_t>{2});

    Load({"s3", Spawn("T10", 1), "e", Spawn("T10", 2)});
    EXPECT_EQ(Due(10), (std::vector<int32_t>{1, 2}));  // group 3 never used
    flags.Increment(3);
    EXPECT_EQ(Due(10), std::vector<int32_t>{2});
    flags.Decrement(3);
    EXPECT_EQ(Due(10), (std::vector<int32_t>{1, 2}));
}

TEST_F(ScheduleScan, GroupSpawnsFollowTheCounters) {
    Load({Spawn("N7,50", 1), Spawn("R7,50", 2), Spawn("F7,40", 3)});
    EXPECT_EQ(Due(50), std::vector<int32_t>{1});
    flags.Increment(7);
    EXPECT_EQ(Due(50), std::vector<int32_t>{2});
    EXPECT_TRUE(Due(49).empty());
    flags.Decrement(7);
    for (int i = 0; i < 39; ++i) flags.Tick();
    EXPECT_TRUE(Due(1).empty());
    flags.Tick();
    EXPECT_EQ(Due(1), std::vector<int32_t>{3});  // any frame, on the 40th frame at zero
    flags.Tick();
    EXPECT_TRUE(Due(1).empty());
}

TEST_F(ScheduleScan, GroupsOutsideTheRangeNeverHold) {
    for (const char* g : {"300", "-5", "256", "-1"}) {
        const std::string n(g);
        Load({"s" + n, Spawn("T5", 1), "e", Spawn("R" + n + ",5", 2), Spawn("N" + n + ",5", 3),
              Spawn("F" + n + ",0", 4), Spawn("T5", 5)});
        EXPECT_EQ(Due(5), std::vector<int32_t>{5}) << g;
    }
}

}  // namespace
